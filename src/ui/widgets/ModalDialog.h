#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace quillon::ui {

// Base of every dialog: Enter presses the default button, Escape presses the
// cancel button (so that Escape does exactly what that button does, which
// for some dialogs is more than closing). The window's close box only closes.
class ModalDialog : public QDialog {
    Q_OBJECT
  public:
    using QDialog::QDialog;

    void setDefaultAndCancel(QPushButton* defaultButton, QPushButton* cancelButton);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* cancel_ = nullptr;
};

// Runs dialog modally (exec) and returns its result. Tests install a runner
// of their own, which gets the freshly opened dialog and drives it without
// a nested event loop.
int RunModal(QDialog& dialog);

using ModalRunner = std::function<int(QDialog&)>;

class ScopedModalRunner {
  public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

  private:
    ModalRunner previous_;
};

} // namespace quillon::ui
