#pragma once

#include "image/BufferArea.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>

namespace quillon::test {

// A blank image for first..last; fails the test when it cannot be had.
inline BufferArea MakeImage(std::int64_t first, std::int64_t last) {
    BufferArea area;
    EXPECT_TRUE(CreateImage(area, first, last));
    return area;
}

inline void PutBytes(BufferArea& area, std::int64_t address,
                     std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        *area.At(address++) = b;
    }
}

// A byte that depends on the absolute address only, so that output which
// leaked the image's own first address, or shifted a byte, shows.
inline std::uint8_t PatternByte(std::int64_t address) {
    auto x = static_cast<std::uint64_t>(address) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::uint8_t>(x >> 56);
}

inline void FillPattern(BufferArea& area) {
    for (std::int64_t a = area.First; a <= area.Last; ++a) {
        *area.At(a) = PatternByte(a);
    }
}

} // namespace quillon::test
