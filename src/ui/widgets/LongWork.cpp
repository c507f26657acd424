#include "ui/widgets/LongWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon::ui {

namespace {

bool running = false;

// What the work's thread tells, read by the window's thread.
class SharedProgress : public WorkProgress {
  public:
    bool Going(std::int64_t done, std::int64_t total) override {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        return !cancel_.load(std::memory_order_relaxed);
    }
    std::int64_t done() const { return done_.load(std::memory_order_relaxed); }
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

  private:
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> total_{0};
    std::atomic<bool> cancel_{false};
};

// Keeps the work's messages for the window's thread.
class KeptMessages : public MessageSink {
  public:
    void Show(const Message& message) override {
        const std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    void ShowTo(MessageSink& sink) {
        for (const Message& m : messages_) {
            sink.Show(m);
        }
    }

  private:
    std::mutex mutex_;
    std::vector<Message> messages_;
};

constexpr int kPollMs = 20;
// The bar's scale: a total in bytes may pass what an int holds.
constexpr int kBarSteps = 1000;

} // namespace

int& LongWorkShowAfterMs() {
    static int ms = 1000;
    return ms;
}

bool LongWorkRunning() {
    return running;
}

bool RunLongWork(QWidget* parent, const QString& label, MessageSink& sink,
                 const std::function<void(WorkProgress&, MessageSink&)>& work) {
    SharedProgress progress;
    KeptMessages kept;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    running = true;
    std::thread thread([&] {
        try {
            work(progress, kept);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true, std::memory_order_release);
    });

    // Until the window shows, and again after Cancel while the work comes to
    // its end, only painting and timers: the user's input waits, as in any
    // busy command, so that nothing can change the image meanwhile.
    const auto waitWithoutInput = [&](int forMs) {
        QElapsedTimer clock;
        clock.start();
        while (!finished.load(std::memory_order_acquire) &&
               (forMs < 0 || clock.elapsed() < forMs)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kPollMs);
            if (!finished.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    };
    waitWithoutInput(LongWorkShowAfterMs());
    bool cancelled = false;
    if (!finished.load(std::memory_order_acquire)) {
        QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, kBarSteps, parent);
        dialog.setObjectName(QStringLiteral("dlgprogress"));
        dialog.setWindowTitle(QStringLiteral("Quillon"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        QEventLoop loop;
        // The button, Escape and the close box all cancel.
        const auto cancel = [&] {
            cancelled = true;
            progress.Cancel();
            loop.quit();
        };
        QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
        QObject::connect(&dialog, &QDialog::rejected, &loop, cancel);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished.load(std::memory_order_acquire)) {
                loop.quit();
                return;
            }
            const std::int64_t total = progress.total();
            if (total <= 0) {
                dialog.setMaximum(0); // a busy bar: how much is left is not known
            } else {
                dialog.setMaximum(kBarSteps);
                dialog.setValue(static_cast<int>(progress.done() * kBarSteps / total));
            }
        });
        poll.start(kPollMs);
        // The pointer is an arrow over Cancel, whatever the busy command set.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        dialog.show();
        loop.exec();
        QApplication::restoreOverrideCursor();
        dialog.hide();
        waitWithoutInput(-1);
    }
    thread.join();
    running = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
    kept.ShowTo(sink);
    return cancelled;
}

} // namespace quillon::ui
