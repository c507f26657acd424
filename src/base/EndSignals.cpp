/*
 * Blocks the end signals for one scope, then restores the thread's mask.
 */
#include "base/EndSignals.h"

#include <pthread.h>

namespace quillon {

sigset_t EndSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

EndSignalsHeldBack::EndSignalsHeldBack() {
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

EndSignalsHeldBack::~EndSignalsHeldBack() {
    // Restoring instead of unblocking keeps signals blocked that already were.
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

} // namespace quillon
