#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <chrono>
#include <optional>

namespace quillon::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// When the wait pointer went up and when it came down again, seen from an
// application-wide event filter: every event, to any object, looks at
// QApplication::overrideCursor(). Qt sends no event for the cursor itself,
// but a busy state disables and enables its buttons right after setting and
// restoring the pointer, and those EnabledChange events are sent at once, so
// each moment is seen within microseconds. The message boxes and the end of
// the click sample too, for a pointer put back without an event after it.
class BusySpan : public QObject {
  public:
    BusySpan() { QApplication::instance()->installEventFilter(this); }
    ~BusySpan() override { QApplication::instance()->removeEventFilter(this); }
    BusySpan(const BusySpan&) = delete;
    BusySpan& operator=(const BusySpan&) = delete;

    // Forgets the last span, for the next click.
    void arm() {
        up_.reset();
        down_.reset();
        ups_ = 0;
        busy_ = false;
    }
    void sample() {
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy == busy_) {
            return;
        }
        busy_ = busy;
        const Clock::time_point now = Clock::now();
        if (busy) {
            ++ups_;
            if (!up_) {
                up_ = now;
            }
        } else {
            down_ = now;
        }
    }

    // The first time the pointer went up and the last time it came down; both
    // are set only when it is down again.
    bool complete() const { return up_.has_value() && down_.has_value() && !busy_; }
    Clock::time_point up() const { return *up_; }
    Clock::time_point down() const { return *down_; }
    // How many times it went up: more than once when the work put it back
    // for a question and carried on.
    int ups() const { return ups_; }

  protected:
    bool eventFilter(QObject*, QEvent*) override {
        sample();
        return false;
    }

  private:
    std::optional<Clock::time_point> up_;
    std::optional<Clock::time_point> down_;
    int ups_ = 0;
    bool busy_ = false;
};

} // namespace quillon::bench
