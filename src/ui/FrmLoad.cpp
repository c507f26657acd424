/*
 * Sets up a titled modal dialog; open() keeps it on its own stack, so it is gone when open()
 * returns.
 */
#include "ui/FrmLoad.h"

#include "ui/FrmSumTool.h"

namespace quillon::ui {

FrmLoad::FrmLoad(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmload"));
    setWindowTitle(QStringLiteral("File Load"));
}

void FrmLoad::open(AppContext& context) {
    FrmLoad dialog(context, &context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
