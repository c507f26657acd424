/*
 * Shows a titled modal dialog over the main window; open() builds it as a local object for one
 * run.
 */
#include "ui/FrmSum.h"

#include "ui/FrmSumTool.h"

namespace quillon::ui {

FrmSum::FrmSum(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmsum"));
    setWindowTitle(QStringLiteral("SUM "));
}

void FrmSum::open(AppContext& context) {
    FrmSum dialog(context, &context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
