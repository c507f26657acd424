#pragma once

#include "BusySpan.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/UserMessages.h"

#include <QString>
#include <QStringList>

namespace quillon::bench {

// The message boxes of a run, answered at once: each text is kept, and the
// pointer is put back to normal first, as the real boxes do, so that the
// busy span ends where it ends for the user. A question is answered No.
class BenchMessages : public ui::UserMessages {
  public:
    explicit BenchMessages(BusySpan& span) : span_(span) {}

    void Inform(const QString& text) override { record(text); }
    void InformOver(QWidget*, const QString& text) override { record(text); }
    void InformWithReason(const QString& text, const QString&) override { record(text); }
    void Show(const Message& message) override { record(QString::fromStdString(message.text)); }
    ui::Answer Ask(const QString& text, const QString&, ui::QuestionIcon) override {
        record(text);
        return ui::Answer::No;
    }

    QStringList texts;

  private:
    void record(const QString& text) {
        span_.sample();
        ui::BusyGuard::RestorePointer();
        span_.sample();
        texts << text;
    }

    BusySpan& span_;
};

} // namespace quillon::bench
