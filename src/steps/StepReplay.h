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
    bool noMemory = false;           // the second image could not be had
    bool complete() const { return !noMemory && done == total; }
};

// Makes the image again from its steps: a second image of the steps'
// range, every byte FF and nothing written, then each step in order through
// the worker that did it, every load reading its file as it is now. Only
// when every step succeeded does the new image take the old one's place; a
// step that fails now (a file gone or broken) has shown its message through
// sink and ends the replay with the image as it was, so that a build caught
// half written costs nothing. The image keeps all its steps either way, so
// that the next replay tries them all again, and the worker values a dialog
// shows (load file, offset, error flag) are untouched. For a while the two
// images are held at once.
ReplayOutcome ReplaySteps(SharedState& state, MessageSink& sink);

} // namespace quillon
