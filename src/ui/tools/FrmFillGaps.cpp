#include "ui/tools/FrmFillGaps.h"

#include "base/AddressText.h"
#include "entry/FieldChecks.h"
#include "sums/FillGaps.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

FrmFillGaps::FrmFillGaps(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmfillgaps"));
    setWindowTitle(QStringLiteral("Fill Gaps"));

    form_ = BuildFillRangeForm(*this, context_, QStringLiteral("Fill"),
                               {keys::gapfaddr, keys::gapladdr, keys::gapdata}, FieldFont::Fixed);
    connect(form_.Command2, &QPushButton::clicked, this, &FrmFillGaps::fill);
    connect(form_.Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmFillGaps::open(AppContext& context, QWidget* parent) {
    FrmFillGaps dialog(context, parent);
    RunModal(dialog);
}

void FrmFillGaps::fill() {
    UserMessages& messages = context_.messages;
    // Block Store's fields, checked by Block Store's own checks.
    FillText texts;
    FillValues values;
    if (!CheckFillRangeForm(form_, context_, texts, values)) {
        return;
    }
    std::int64_t filled = 0;
    {
        BusyGuard busy{form_.Command1, form_.Command2};
        filled = FillGaps(context_.state, values.first, values.last, values.data);
    }
    if (filled == 0) {
        // Nothing was changed: the dialog stays open for another range.
        messages.Inform(QStringLiteral("No gaps in %1-%2")
                            .arg(QString::fromStdString(AddressToHex(values.first)),
                                 QString::fromStdString(AddressToHex(values.last))));
        return;
    }
    messages.Inform(QStringLiteral("Fill Gaps Complete!"));
    context_.mainWindow.resetDump();

    SettingsStore& settings = context_.settings;
    settings.Write(keys::gapfaddr, form_.Text1->text().toStdString());
    settings.Write(keys::gapladdr, form_.Text2->text().toStdString());
    settings.Write(keys::gapdata, form_.Text3->text().toStdString());
    accept();
}

} // namespace quillon::ui
