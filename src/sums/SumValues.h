#pragma once

#include "entry/Choices.h"
#include "image/BufferArea.h"

#include <cstdint>
#include <string>

namespace quillon {

struct SumValues {
    std::uint8_t Sum8_8 = 0;    // bytes summed modulo 256
    std::uint16_t Sum8_16 = 0;  // bytes summed modulo 65536
    std::uint16_t Sum16_16 = 0; // big-endian words on even addresses, modulo 65536
};

// The three values of first..last; First <= first <= last <= Last is the
// caller's to ensure. Word parity is that of the absolute address.
SumValues ComputeSums(const BufferArea& area, std::int64_t first, std::int64_t last);

// Text forms: 2 digits for Sum8_8, 4 for the 16-bit values.
std::string SumText8(std::uint8_t value);
std::string SumText16(std::uint16_t value);

} // namespace quillon
