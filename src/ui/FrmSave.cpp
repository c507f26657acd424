/*
 * Runs a titled modal dialog over the main window, built anew as a local object on each call of
 * open().
 */
#include "ui/FrmSave.h"

#include "ui/FrmSumTool.h"

namespace quillon::ui {

FrmSave::FrmSave(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmsave"));
    setWindowTitle(QStringLiteral("File Save"));
}

void FrmSave::open(AppContext& context) {
    FrmSave dialog(context, &context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
