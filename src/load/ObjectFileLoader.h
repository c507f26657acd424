#pragma once

#include "base/Message.h"
#include "entry/Choices.h"
#include "image/SharedState.h"
#include "load/RecordPlacement.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

// All text after the first "." of the name; empty without a ".".
std::string_view FileExtension(std::string_view fileName);

// What a load did, for the reports beside the system's messages.
struct LoadOutcome {
    std::int64_t loaded = 0; // addresses the load wrote (its bytes in the written ranges)
    OutsideBytes outside;    // bytes of the file that fell outside the window
    std::int64_t windowFirst = 0;
    std::int64_t windowLast = 0;
    // The format read, whether the name's extension chose it, and (when it
    // did and the file could be read) what the first bytes look like.
    std::optional<ObjectFormat> format;
    bool formatByName = false;
    std::optional<ObjectFormat> contentLooks;
};

// Loads the file at state.LoadFilePath into the image, shifted by
// state.LoadOffset, writing only addresses inside windowFirst..windowLast
// (which must lie inside the image). fileName gives the extension that picks
// the format; other extensions are decided by the file's first bytes.
// On failure the message has been shown and ErrorFlag is -1; the flag is
// never cleared here. An empty file loads nothing and is no failure.
LoadOutcome LoadObjectFile(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                    std::int64_t windowLast, std::string_view fileName);

} // namespace quillon
