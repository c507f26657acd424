#include "ui/FrmStore.h"

#include "ui/FrmSumTool.h"

namespace quillon::ui {

FrmStore::FrmStore(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmstore"));
    setWindowTitle(QStringLiteral("Block Store"));
}

void FrmStore::open(AppContext& context) {
    FrmStore dialog(context, &context.mainWindow);
    RunModal(dialog);
}

} // namespace quillon::ui
