/*
 * Shows a small modal window with the program's name, its version, the running Qt and the vector
 * level in use. The constructor gathers the texts once, so they do not change while the dialog is
 * open. open() builds a new dialog for each call and runs it until it is closed.
 */
#include "ui/dialogs/FrmAbout.h"

#include "records/SimdLevel.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

#ifndef QUILLON_VERSION
// Must be a string literal, because QStringLiteral takes its argument at compile time.
#define QUILLON_VERSION "unknown"
#endif

namespace quillon::ui {

QString FrmAbout::SimdText() {
    switch (ActiveSimdLevel()) {
    case SimdLevel::Avx2:
        return QStringLiteral("AVX2");
    case SimdLevel::Sse2:
        return QStringLiteral("SSE2");
    case SimdLevel::Plain:
        return QStringLiteral("none");
    }
    return {};
}

FrmAbout::FrmAbout(QWidget* parent) : ModalDialog(parent) {
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral("About"));
    lblname = Named(new QLabel(QStringLiteral("Quillon")), "lblname");
    lblversion =
        Named(new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(QUILLON_VERSION))),
              "lblversion");
    // The Qt the program runs on, which may be newer than the one it was built with.
    lblqt =
        Named(new QLabel(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))), "lblqt");
    lblsimd =
        Named(new QLabel(QStringLiteral("Vector instructions: %1").arg(SimdText())), "lblsimd");
    // Lets the user select and copy these three lines with the mouse; the name label is left out.
    for (QLabel* label : {lblversion, lblqt, lblsimd}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    cmdok = Named(new QPushButton(QStringLiteral("OK")), "cmdok");

    // The widgets were created without a parent; adding them to the dialog's own layout makes the
    // dialog their owner, which deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblname);
    layout->addWidget(lblversion);
    layout->addWidget(lblqt);
    layout->addWidget(lblsimd);
    layout->addWidget(cmdok, 0, Qt::AlignRight);

    // The one button is passed for both roles, default and cancel.
    setDefaultAndCancel(cmdok, cmdok);
    connect(cmdok, &QPushButton::clicked, this, &QDialog::accept);
}

void FrmAbout::open(AppContext& context) {
    FrmAbout dialog(&context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
