#include "ui/dialogs/FrmStore.h"

#include "entry/FieldChecks.h"
#include "sums/FillGaps.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

FrmStore::FrmStore(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmstore"));
    setWindowTitle(QStringLiteral("Block Store"));

    form_ = BuildFillRangeForm(*this, context_, QStringLiteral("Store"),
                               {keys::storefaddr, keys::storeladdr, keys::storedata},
                               FieldFont::Default);
    connect(form_.Command2, &QPushButton::clicked, this, &FrmStore::store);
    connect(form_.Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmStore::open(AppContext& context) {
    FrmStore dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmStore::store() {
    FillText texts;
    FillValues values;
    if (!CheckFillRangeForm(form_, context_, texts, values)) {
        return;
    }
    {
        BusyGuard busy{form_.Command1, form_.Command2};
        StoreBlock(context_.state, values.first, values.last, values.data);
    }
    context_.messages.Inform(QStringLiteral("Block Store Complete!"));
    context_.mainWindow.resetDump();

    SettingsStore& settings = context_.settings;
    settings.Write(keys::storefaddr, texts.range.first);
    settings.Write(keys::storeladdr, texts.range.last);
    settings.Write(keys::storedata, texts.data);
    accept();
}

} // namespace quillon::ui
