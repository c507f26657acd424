#pragma once

#include "image/BufferArea.h"

#include <cstdint>
#include <string>

namespace quillon {

// The values the Hex View's inspector shows for the bytes from one address
// on, as texts. A value whose bytes run past the image's end is absent (its
// text is kAbsent).
struct WordReadings {
    static constexpr const char* kAbsent = "-";

    std::string hex8, unsigned8, signed8, binary8;
    // [0] little-endian, [1] big-endian.
    std::string unsigned16[2], signed16[2];
    std::string unsigned32[2], signed32[2];
    std::string unsigned64[2], signed64[2];
    std::string float32[2];
};

// address must lie in the image.
WordReadings ReadingsAt(const BufferArea& image, std::int64_t address);

} // namespace quillon
