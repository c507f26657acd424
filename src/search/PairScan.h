#pragma once

#include "search/BytePattern.h"

#include <cstdint>
#include <optional>

namespace quillon {

// One byte test of the scan: a fixed byte, or an ASCII letter of either case
// (byte | 0x20 equals the lower case).
struct ByteTest {
    std::uint8_t value = 0;
    bool eitherCase = false;
};

// Two bytes of a pattern, at offsets first < second from a match's start,
// tested for 16 or 32 starts at a time; only starts where both hold are
// compared whole. On random bytes a false hit comes once in 65536 starts,
// so the scan runs at the speed memory is read.
struct BytePair {
    std::size_t firstOffset = 0;
    std::size_t secondOffset = 0;
    ByteTest first;
    ByteTest second;
};

// The pair to scan for, when the pattern has two bytes that are not ??.
std::optional<BytePair> ChoosePair(const BytePattern& pattern);

// The first (last) start in at[0..count-1] where pattern matches; the
// caller guarantees every start leaves the whole pattern readable.
// Uses SSE2 or AVX2 as the processor (and LimitSimdLevel) allows.
std::optional<std::int64_t> PairScanForward(const std::uint8_t* at, std::int64_t count,
                                            const BytePattern& pattern, const BytePair& pair);
std::optional<std::int64_t> PairScanBackward(const std::uint8_t* at, std::int64_t count,
                                             const BytePattern& pattern, const BytePair& pair);

} // namespace quillon
