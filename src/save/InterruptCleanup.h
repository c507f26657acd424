#pragma once

#include "base/EndSignals.h"

namespace quillon {

// SIGINT, SIGTERM and SIGHUP arriving during a save would leave its temporary
// file behind, as large as the file it was to become. Once installed, these
// signals first remove the one registered temporary file, then end the
// process as they would have. A signal the process ignores stays ignored.
void InstallInterruptCleanup();

// The temporary file a signal must remove; one at a time, as saves write one
// file after the other. A path that does not fit is not registered.
void RegisterTempFile(const char* path);
void UnregisterTempFile();

// Holds those signals back in this thread for its lifetime, so that creating,
// renaming or removing a temporary file and its registration happen together.
// That holds only where the signals reach this thread alone: the thread pool
// holds them back in its workers, and a signal that a thread started by a
// library takes is handed on to the main thread. Saves run on the main thread.
using InterruptBlock = EndSignalsHeldBack;

} // namespace quillon
