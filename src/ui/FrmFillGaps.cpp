/*
 * Runs the Fill Gaps dialog, which takes a first address, a last address and a data byte and has
 * the unwritten bytes of that range filled. The constructor builds the fields and loads them from
 * the settings or from defaults; the Fill button then checks them, fills, reports, refreshes the
 * main window and stores the texts. A failed check leaves the dialog open with nothing filled or
 * stored, and Cancel closes it without storing.
 */
#include "ui/FrmFillGaps.h"

#include "image/FieldChecks.h"
#include "image/HexKeyFilter.h"
#include "sums/FillGaps.h"
#include "ui/BusyGuard.h"
#include "ui/FixedFont.h"
#include "ui/FieldText.h"
#include "ui/FrmSumTool.h"
#include "ui/HexKeyFilterObject.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

namespace {

template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit* HexField(const char* name, HexKeyFilterObject::Filter filter) {
    auto* field = Named(new QLineEdit, name);
    field->setFont(FixedFont());
    HexKeyFilterObject::Install(field, filter);
    return field;
}

QString StoredOr(SettingsStore& settings, SettingKey key, const QString& fallback) {
    const QString stored = QString::fromStdString(settings.Read(key));
    return stored.isEmpty() ? fallback : stored;
}

} // namespace

FrmFillGaps::FrmFillGaps(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmfillgaps"));
    setWindowTitle(QStringLiteral("Fill Gaps"));

    // The widgets start without a parent; adding them to the dialog's layout below makes the
    // dialog their owner.
    Label2 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label2");
    Text1 = HexField("Text1", &HexKeyFilter8);
    Label3 = Named(new QLabel(QStringLiteral("LastAddress")), "Label3");
    Text2 = HexField("Text2", &HexKeyFilter8);
    Label4 = Named(new QLabel(QStringLiteral("Data")), "Label4");
    Text3 = HexField("Text3", &HexKeyFilter2);
    Command2 = Named(new QPushButton(QStringLiteral("Fill")), "Command2");
    Command1 = Named(new QPushButton(QStringLiteral("Cancel")), "Command1");

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Text1, 0, 1);
    layout->addWidget(Label3, 1, 0);
    layout->addWidget(Text2, 1, 1);
    layout->addWidget(Label4, 2, 0);
    layout->addWidget(Text3, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    // This has to follow the layout code: Qt links two widgets in the Tab order only when they are
    // in the same window.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command2);
    setTabOrder(Command2, Command1);
    setDefaultAndCancel(Command2, Command1);
    connect(Command2, &QPushButton::clicked, this, &FrmFillGaps::fill);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    SettingsStore& settings = context_.settings;
    const FrmSumTool& window = context_.mainWindow;
    // Without a remembered address the range defaults to the main window's own buffer bounds.
    Text1->setText(StoredOr(settings, keys::gapfaddr, window.bufferFirstText()));
    Text2->setText(StoredOr(settings, keys::gapladdr, window.bufferLastText()));
    Text3->setText(StoredOr(settings, keys::gapdata, QStringLiteral("00")));
    Text1->setFocus();
}

void FrmFillGaps::open(AppContext& context, QWidget* parent) {
    FrmFillGaps dialog(context, parent);
    RunModal(dialog);
}

void FrmFillGaps::fill() {
    UserMessages& messages = context_.messages;
    // Block Store's fields, checked by Block Store's own checks.
    FillText texts{{FieldText(Text1), FieldText(Text2)}, FieldText(Text3)};
    FillValues values;
    // The check may rewrite the two addresses in texts, so they are shown again before the failure
    // is looked at, and a refused entry appears as the check left it.
    const std::optional<FieldError> failure = CheckFillFields(context_.state.Buffer, texts, values);
    ShowFieldText(Text1, texts.range.first);
    ShowFieldText(Text2, texts.range.last);
    if (failure) {
        Refuse(messages, *failure);
        return;
    }
    {
        // The inner block ends the guard before the message box opens, so the pointer is normal
        // and both buttons are enabled again by then.
        BusyGuard busy{Command1, Command2};
        FillGaps(context_.state, values.first, values.last, values.data);
    }
    messages.Inform(QStringLiteral("Fill Gaps Complete!"));
    // The bytes in the image may have changed, so the reset comes after the fill.
    context_.mainWindow.resetDump();

    SettingsStore& settings = context_.settings;
    // Read from the fields again, so an address the check completed is remembered in its completed
    // form.
    settings.Write(keys::gapfaddr, Text1->text().toStdString());
    settings.Write(keys::gapladdr, Text2->text().toStdString());
    settings.Write(keys::gapdata, Text3->text().toStdString());
    accept();
}

} // namespace quillon::ui
