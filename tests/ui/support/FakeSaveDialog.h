/*
 * Lets a save run without a window. A test fills the text fields and queues its answers, runs the
 * save, then reads back what was logged. The setters write to the same fields that the getters
 * return, so a text the save puts in the dialog is also what it reads next. Boxes, questions, busy
 * changes and closing share one event list, which keeps their order relative to each other.
 */
#pragma once

#include "ui/dialogs/SaveDialogOps.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::uitest {

// The File Save dialog as plain fields. Every operation the save calls on it
// is logged in order ("busy on", "ask: Over Write?", "message: ...") so that
// tests see what the user would see, and when.
class FakeSaveDialog : public ui::SaveDialogOps {
  public:
    QString first = QStringLiteral("00000000");
    QString last = QStringLiteral("0000000F");
    QString recordLength = QStringLiteral("10");
    QString fileName = QStringLiteral("abc");
    QString fileType = QStringLiteral("Object File Only");
    QString format = QStringLiteral("HEX");
    QString sumFormat = QStringLiteral("8-8SUM");
    QString directory;
    QString drive = QStringLiteral("/");
    QStringList listed;

    // Queue one answer for each question the save is expected to ask. A question that finds the
    // queue empty fails the test and counts as No.
    std::deque<ui::Answer> answers; // popped by each question
    // Runs while a question is open, as another program would meanwhile.
    std::function<void(const std::string& question)> whileAsking;
    std::vector<std::string> events;
    std::vector<Message> workerMessages;
    bool closed = false;

    // The texts of the dialog's own message boxes, in order.
    std::vector<std::string> messages() const {
        // Built from the event list at each call: entries with the box prefix are kept and the
        // prefix is cut off, so "message: Done" gives "Done". Worker messages carry another prefix
        // and are left out.
        std::vector<std::string> out;
        for (const std::string& e : events) {
            // rfind with position 0 can match only at the start, so a text that merely contains
            // the prefix further on is not taken.
            if (e.rfind(kMessage, 0) == 0) {
                out.push_back(e.substr(kMessage.size()));
            }
        }
        return out;
    }
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            if (e.rfind(kAsk, 0) == 0) {
                out.push_back(e.substr(kAsk.size()));
            }
        }
        return out;
    }

    QString FirstAddressText() const override { return first; }
    void SetFirstAddressText(const QString& text) override { first = text; }
    QString LastAddressText() const override { return last; }
    void SetLastAddressText(const QString& text) override { last = text; }
    QString RecordLengthText() const override { return recordLength; }
    QString FileNameText() const override { return fileName; }
    void SetFileNameText(const QString& text) override { fileName = text; }
    QString FileTypeText() const override { return fileType; }
    QString ObjectFormatText() const override { return format; }
    QString SumFormatText() const override { return sumFormat; }
    QString DirectoryPath() const override { return directory; }
    QString DriveName() const override { return drive; }
    QStringList ListedFileNames() const override { return listed; }

    void SetBusy(bool busy) override { events.emplace_back(busy ? "busy on" : "busy off"); }
    void SetHourglass(bool on) override {
        events.emplace_back(on ? "hourglass on" : "hourglass off");
    }
    void Inform(const QString& text) override {
        events.push_back(std::string(kMessage) + text.toStdString());
    }
    void ShowWorkerMessage(const Message& message) override {
        workerMessages.push_back(message);
        // Logged under a prefix of its own to keep its place in the order, while workerMessages
        // holds the whole Message for tests that look past the text.
        events.push_back("worker: " + message.text);
    }
    ui::Answer AskOverwrite(const QString& text) override {
        // The question is logged before the hook runs, so whatever the hook causes comes after it
        // in events. The hook runs before the queue is looked at, so it may still queue the
        // answer.
        events.push_back(std::string(kAsk) + text.toStdString());
        if (whileAsking) {
            whileAsking(text.toStdString());
        }
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return ui::Answer::No;
        }
        const ui::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Close() override {
        events.emplace_back("close");
        closed = true;
    }

  private:
    // Both the logging and the filtering use these prefixes, so a changed prefix stays in step
    // between them. Tests that compare whole events spell it out themselves.
    static constexpr std::string_view kMessage = "message: ";
    static constexpr std::string_view kAsk = "ask: ";
};

} // namespace quillon::uitest
