#pragma once

#include "base/Message.h"

#include <QString>

class QWidget;

namespace quillon::ui {

enum class QuestionIcon { Question, Exclamation };
enum class Answer { Yes, No };

// Every message box and question of the program goes through this interface:
// the desktop program shows QMessageBox, tests substitute a recording fake
// that also answers questions.
class UserMessages : public MessageSink {
  public:
    // A box with an OK button only, no icon, the title "Norvik".
    virtual void Inform(const QString& text) = 0;
    // The same box over window, where the active window is not the one the
    // message is about (a drop on a window that was behind).
    virtual void InformOver(QWidget* window, const QString& text) = 0;
    // The same box with the reason under the text, in smaller print.
    virtual void InformWithReason(const QString& text, const QString& reason) = 0;
    // A worker's message: the same box, its where and why shown as detail.
    void Show(const Message& message) override = 0;
    // Yes and No buttons with the given title and icon.
    virtual Answer Ask(const QString& text, const QString& title, QuestionIcon icon) = 0;
};

} // namespace quillon::ui
