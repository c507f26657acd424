#include "save/InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace quillon {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only with the signals held back (InterruptBlock), read by the
// handler, which may run in any thread: the flag says the path is complete.
char registeredPath[PATH_MAX];
std::atomic<bool> registered{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls: unlink, and raise after SA_RESETHAND has put
// the default action back, so that the process ends by the same signal and
// its parent sees why.
extern "C" void OnInterrupt(int signal) {
    if (registered.load()) {
        unlink(registeredPath);
    }
    raise(signal);
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) {
        sigaddset(&set, s);
    }
    return set;
}

} // namespace

void InstallInterruptCleanup() {
    for (const int s : kSignals) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
            continue; // started under nohup or in the background of a shell
        }
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}

void RegisterTempFile(const char* path) {
    registered.store(false);
    const std::size_t length = std::strlen(path);
    if (length >= sizeof registeredPath) {
        return;
    }
    std::memcpy(registeredPath, path, length + 1);
    registered.store(true);
}

void UnregisterTempFile() {
    registered.store(false);
}

InterruptBlock::InterruptBlock() {
    const sigset_t set = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

InterruptBlock::~InterruptBlock() {
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace quillon
