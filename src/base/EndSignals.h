#pragma once

#include <csignal>

namespace quillon {

// SIGINT, SIGTERM and SIGHUP: the signals that end the program and after
// which a save must not leave its temporary file.
sigset_t EndSignals();

// Holds those signals back in this thread for its lifetime. A thread started
// meanwhile inherits the mask and keeps holding them back for good.
class EndSignalsHeldBack {
  public:
    EndSignalsHeldBack();
    ~EndSignalsHeldBack();
    EndSignalsHeldBack(const EndSignalsHeldBack&) = delete;
    EndSignalsHeldBack& operator=(const EndSignalsHeldBack&) = delete;

  private:
    sigset_t saved_;
};

} // namespace quillon
