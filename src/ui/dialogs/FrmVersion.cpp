#include "ui/dialogs/FrmVersion.h"

#include "ui/widgets/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

FrmVersion::FrmVersion(QWidget* parent) : ModalDialog(parent) {
    setObjectName(QStringLiteral("frmversion"));
    setWindowTitle(QStringLiteral("Version"));
    Label1 = new QLabel(QStringLiteral("Quillon"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label4 = new QLabel(QStringLiteral("Version 2.30"));
    Label4->setObjectName(QStringLiteral("Label4"));
    OK_Button = new QPushButton(QStringLiteral("OK"));
    OK_Button->setObjectName(QStringLiteral("OK_Button"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label4);
    layout->addWidget(OK_Button, 0, Qt::AlignRight);

    // The one button is both the default and the cancel button.
    setDefaultAndCancel(OK_Button, OK_Button);
    connect(OK_Button, &QPushButton::clicked, this, &QDialog::accept);
}

void FrmVersion::open(AppContext& context) {
    FrmVersion dialog(&context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
