#pragma once

#include "base/Message.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quillon {

// What a load read again told, as a load from a dialog tells it.
struct ReplayedLoad {
    std::string path;
    LoadNotes notes;
    bool failed = false;
};

struct ReplayOutcome {
    std::size_t done = 0;            // the steps made again, from the first on
    std::size_t total = 0;           // the steps there are
    std::vector<ReplayedLoad> loads; // in step order, a failed one included
    bool complete() const { return done == total; }
};

// Makes the image again from its steps: the same range, every byte FF and
// nothing written, then each step in order through the worker that did it,
// every load reading its file as it is now. A step that fails now (a file
// gone or broken) has shown its message through sink and ends the replay:
// the image is as far as the steps got. The image keeps all its steps
// either way, so that the next replay tries them all again. The worker
// values a dialog shows (load file, offset, error flag) are as before.
ReplayOutcome ReplaySteps(SharedState& state, MessageSink& sink);

} // namespace quillon
