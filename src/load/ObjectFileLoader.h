#pragma once

#include "base/Message.h"
#include "image/SharedState.h"

#include <cstdint>
#include <string_view>

namespace quillon {

// All text after the first "." of the name; empty without a ".".
std::string_view FileExtension(std::string_view fileName);

// Loads the file at state.LoadFilePath into the image, shifted by
// state.LoadOffset, writing only addresses inside windowFirst..windowLast
// (which must lie inside the image). fileName gives the extension that picks
// the format; other extensions are decided by the file's first bytes.
// On failure the message has been shown and ErrorFlag is -1; the flag is
// never cleared here. An empty file loads nothing and is no failure.
void LoadObjectFile(SharedState& state, MessageSink& sink, std::int64_t windowFirst,
                    std::int64_t windowLast, std::string_view fileName);

} // namespace quillon
