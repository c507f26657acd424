#include "save/InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace quillon {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only with the signals held back (InterruptBlock), read by the
// handler: the flag says the path is complete.
char registeredPath[PATH_MAX];
std::atomic<bool> registered{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls. The main thread (its id is the process's)
// removes the file, puts the default action back and raises the signal
// again, so that the process ends by it and its parent sees why. Another
// thread that took it (one a library started without holding the signals
// back) hands it to the main thread: there it waits while a save holds it
// back, instead of coming between a temporary file and its registration.
extern "C" void OnInterrupt(int signal) {
    const pid_t process = getpid();
    if (static_cast<pid_t>(syscall(SYS_gettid)) != process) {
        syscall(SYS_tgkill, process, process, signal);
        return;
    }
    if (registered.load()) {
        unlink(registeredPath);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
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
        // While one of them is handled, the others wait: the first one ends
        // the program.
        action.sa_mask = EndSignals();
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

} // namespace quillon
