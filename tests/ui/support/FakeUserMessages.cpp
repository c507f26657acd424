/*
 * Turns each call for a message box or question into an Entry and passes it through record, which
 * stores it and then calls the test's hook. Each entry notes whether an override cursor was set
 * when the call came. Questions then take the next queued answer, in the order queued.
 */
#include "support/FakeUserMessages.h"

#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/QtUserMessages.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <utility>

namespace quillon::uitest {

namespace {
bool PointerBusy() {
    return QApplication::overrideCursor() != nullptr;
}
} // namespace

void FakeUserMessages::record(Entry entry) {
    entries.push_back(std::move(entry));
    if (onEntry) {
        // The hook gets the stored entry by reference. A later entry can make the vector move its
        // contents, so a hook must copy what it wants to keep.
        onEntry(entries.back());
    }
}

void FakeUserMessages::Inform(const QString& text) {
    record({Kind::Inform, text, QStringLiteral("Norvik"), {}, {}, {}, PointerBusy()});
}

void FakeUserMessages::InformOver(QWidget* window, const QString& text) {
    record({Kind::Inform, text, QStringLiteral("Norvik"), {}, {}, {}, PointerBusy(), window});
}

void FakeUserMessages::InformWithReason(const QString& text, const QString& reason) {
    record({Kind::Inform, text, QStringLiteral("Norvik"), {}, reason, {}, PointerBusy()});
}

void FakeUserMessages::Show(const Message& message) {
    // Read before RestorePointer, or the entry would tell the pointer's state after the reset
    // instead of the one the caller left.
    const bool busy = PointerBusy();
    ui::BusyGuard::RestorePointer();
    record({Kind::Show,
            QString::fromStdString(message.text),
            QStringLiteral("Norvik"),
            {},
            ui::MessageDetail(message),
            message,
            busy});
}

ui::Answer FakeUserMessages::Ask(const QString& text, const QString& title, ui::QuestionIcon icon) {
    record({Kind::Ask, text, title, icon, {}, {}, PointerBusy()});
    // Checked after record, so that onEntry can still queue the answer to the question it is
    // shown.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return ui::Answer::No;
    }
    const ui::Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

QStringList FakeUserMessages::texts() const {
    QStringList result;
    for (const Entry& e : entries) {
        result << e.text;
    }
    return result;
}

} // namespace quillon::uitest
