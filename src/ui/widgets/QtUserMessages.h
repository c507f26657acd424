#pragma once

#include "ui/widgets/UserMessages.h"

namespace quillon::ui {

// Message boxes and questions as QMessageBox, over the active window.
class QtUserMessages : public UserMessages {
  public:
    void Inform(const QString& text) override;
    void InformOver(QWidget* window, const QString& text) override;
    void InformWithReason(const QString& text, const QString& reason) override;
    void Show(const Message& message) override;
    Answer Ask(const QString& text, const QString& title, QuestionIcon icon) override;
};

// The detail text of a worker's message box: where, then why, one per line.
QString MessageDetail(const Message& message);

} // namespace quillon::ui
