#pragma once

#include "ui/widgets/UserMessages.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace quillon::uitest {

// Records every message box and question instead of showing it, and answers
// questions from a queue. A question with no queued answer fails the test.
class FakeUserMessages : public ui::UserMessages {
  public:
    enum class Kind { Inform, Show, Ask };
    struct Entry {
        Kind kind;
        QString text;
        QString title;                                      // "Norvik" for Inform and Show
        ui::QuestionIcon icon = ui::QuestionIcon::Question; // Ask only
        QString detail;           // Show's where and why, InformWithReason's reason
        Message message{};        // Show only
        bool pointerBusy = false; // an override cursor was set when it came
        QWidget* over = nullptr;  // InformOver's window
    };

    void Inform(const QString& text) override;
    void InformOver(QWidget* window, const QString& text) override;
    void InformWithReason(const QString& text, const QString& reason) override;
    // Puts the pointer back to normal first, as the real boxes do.
    void Show(const Message& message) override;
    ui::Answer Ask(const QString& text, const QString& title, ui::QuestionIcon icon) override;

    void queueAnswer(ui::Answer answer) { answers_.push_back(answer); }
    bool answersLeft() const { return !answers_.empty(); }

    std::vector<Entry> entries;
    // Called with each entry as it comes, to look at the widgets at that moment.
    std::function<void(const Entry&)> onEntry;
    QStringList texts() const;
    void clear() { entries.clear(); }

  private:
    void record(Entry entry);
    std::deque<ui::Answer> answers_;
};

} // namespace quillon::uitest
