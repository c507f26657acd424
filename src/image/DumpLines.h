#pragma once

#include "image/BufferArea.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

inline constexpr int kDumpLineBytes = 16;
inline constexpr int kDumpLines = 7;

// The dump view's lines from address start: up to 7 lines of 16 bytes, each
// "AAAAAAAA  " followed by its bytes as hex pairs, stopping at the image's
// last address. start must lie inside the image.
std::vector<std::string> DumpLines(const BufferArea& area, std::int64_t start);

} // namespace quillon
