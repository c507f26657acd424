#pragma once

#include "image/BufferArea.h"
#include "image/SharedState.h"

#include <cstdint>
#include <cstdlib>

namespace quillon::bench {

inline constexpr std::int64_t kImageSize = std::int64_t{64} << 20;

// Pseudo-random bytes, cheap enough to fill 2 GiB in well under a second.
inline void FillRandom(BufferArea& area, std::uint64_t seed) {
    auto* p = area.Bytes.data();
    const std::int64_t n = area.Size;
    std::uint64_t x = seed;
    for (std::int64_t i = 0; i < n; ++i) {
        if (i % 8 == 0) {
            x += 0x9E3779B97F4A7C15ULL; // splitmix64
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            x = z ^ (z >> 31);
        }
        p[i] = static_cast<std::uint8_t>(x >> (8 * (i % 8)));
    }
}

// One image per size for the whole run; building it is not measured.
inline BufferArea& RandomImage(std::int64_t size) {
    static BufferArea small;
    static BufferArea large;
    BufferArea& area = size == kImageSize ? small : large;
    if (area.Size != size) {
        if (!CreateImage(area, 0, size - 1)) {
            std::abort();
        }
        FillRandom(area, 1);
    }
    return area;
}

// Random bytes at first..first+size-1, set up to be saved whole in records
// of 16 bytes.
inline SharedState RandomImageToSave(std::int64_t first, std::int64_t size, std::uint64_t seed) {
    SharedState s;
    if (!CreateImage(s.Buffer, first, first + size - 1)) {
        std::abort();
    }
    FillRandom(s.Buffer, seed);
    s.SaveFirstAddr = s.Buffer.First;
    s.SaveLastAddr = s.Buffer.Last;
    s.SaveRecordLength = 0x10;
    return s;
}

} // namespace quillon::bench
