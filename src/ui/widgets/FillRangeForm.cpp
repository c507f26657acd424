/*
 * Builds the controls for an address range and a data byte inside a modal dialog, then reads and
 * checks them on request. The form is a plain set of pointers to widgets the dialog owns, so it
 * must not be used after the dialog is gone. Neither function writes the settings: the checked
 * texts go back to the caller.
 */
#include "ui/widgets/FillRangeForm.h"

#include "entry/HexKeyFilter.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/ModalDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

FillRangeForm BuildFillRangeForm(ModalDialog& dialog, AppContext& context, const QString& action,
                                 const FillRangeKeys& keys, FieldFont font) {
    FillRangeForm form;
    // The controls start without a parent; adding them to the dialog's layout makes them its
    // children.
    form.Label2 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label2");
    form.Text1 = HexField("Text1", &HexKeyFilter8, font);
    form.Label3 = Named(new QLabel(QStringLiteral("LastAddress")), "Label3");
    form.Text2 = HexField("Text2", &HexKeyFilter8, font);
    form.Label4 = Named(new QLabel(QStringLiteral("Data")), "Label4");
    form.Text3 = HexField("Text3", &HexKeyFilter2, font);
    form.Command2 = Named(new QPushButton(action), "Command2");
    form.Command1 = Named(new QPushButton(QStringLiteral("Cancel")), "Command1");

    auto* layout = new QGridLayout(&dialog);
    layout->addWidget(form.Label2, 0, 0);
    layout->addWidget(form.Text1, 0, 1);
    layout->addWidget(form.Label3, 1, 0);
    layout->addWidget(form.Text2, 1, 1);
    layout->addWidget(form.Label4, 2, 0);
    layout->addWidget(form.Text3, 2, 1);
    auto* buttons = ButtonRow(form.Command2, form.Command1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    // setTabOrder needs both widgets in the same window, so these calls follow the layout. Each
    // pair starts with the widget that ended the one before, which keeps the chain whole.
    QWidget::setTabOrder(form.Text1, form.Text2);
    QWidget::setTabOrder(form.Text2, form.Text3);
    QWidget::setTabOrder(form.Text3, form.Command2);
    QWidget::setTabOrder(form.Command2, form.Command1);
    dialog.setDefaultAndCancel(form.Command2, form.Command1);

    SettingsStore& settings = context.settings;
    const MainWindow& window = context.mainWindow;
    form.Text1->setText(StoredOr(settings, keys.first, window.bufferFirstText()));
    form.Text2->setText(StoredOr(settings, keys.last, window.bufferLastText()));
    form.Text3->setText(StoredOr(settings, keys.data, QStringLiteral("00")));
    form.Text1->setFocus();
    return form;
}

bool CheckFillRangeForm(const FillRangeForm& form, AppContext& context, FillText& texts,
                        FillValues& values) {
    // Whatever the caller had in texts is replaced. The check may complete the addresses in it,
    // and those are copied back to the fields even on failure; Text3 keeps what was typed.
    texts = {{FieldText(form.Text1), FieldText(form.Text2)}, FieldText(form.Text3)};
    const std::optional<FieldError> failure = CheckFillFields(context.state.Buffer, texts, values);
    ShowFieldText(form.Text1, texts.range.first);
    ShowFieldText(form.Text2, texts.range.last);
    if (failure) {
        Refuse(context.messages, *failure);
        return false;
    }
    return true;
}

} // namespace quillon::ui
