/*
 * Sends Escape to a dialog's cancel button and runs dialogs through a replaceable runner. RunModal
 * tries the runner held in CurrentRunner and falls back to exec when it is empty.
 * ScopedModalRunner swaps its runner in and puts the former one back, so nested scopes must end in
 * reverse order.
 */
#include "ui/widgets/ModalDialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <utility>

namespace quillon::ui {

namespace {
ModalRunner& CurrentRunner() {
    static ModalRunner runner;
    return runner;
}
} // namespace

void ModalDialog::setDefaultAndCancel(QPushButton* defaultButton, QPushButton* cancelButton) {
    defaultButton->setDefault(true);
    cancel_ = cancelButton;
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    if (cancel_ != nullptr && event->key() == Qt::Key_Escape && event->modifiers() == 0) {
        if (cancel_->isEnabled()) {
            cancel_->click();
        }
        // Escape is consumed even when the button is disabled; passed on, it would make QDialog
        // reject the dialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

int RunModal(QDialog& dialog) {
    if (const ModalRunner& runner = CurrentRunner()) {
        return runner(dialog);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner)
    : previous_(std::exchange(CurrentRunner(), std::move(runner))) {}

ScopedModalRunner::~ScopedModalRunner() {
    CurrentRunner() = std::move(previous_);
}

} // namespace quillon::ui
