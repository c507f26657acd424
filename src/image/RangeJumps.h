#pragma once

#include "image/WrittenRanges.h"

#include <cstdint>
#include <optional>

namespace quillon {

// Where the Hex View's jumps between written ranges land. Both search the
// sorted ranges (no byte of the image is read), so a jump costs the same on
// one range as on a million.

// The first address of the first range that starts after address.
std::optional<std::int64_t> NextRangeStart(const WrittenRanges& written, std::int64_t address);
// The first address of the range address lies in when it lies past that
// range's first byte, else of the nearest range that starts before address.
std::optional<std::int64_t> PreviousRangeStart(const WrittenRanges& written, std::int64_t address);

} // namespace quillon
