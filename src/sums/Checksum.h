#pragma once

#include "image/BufferArea.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

enum class ChecksumError {
    Length, // "Length Error!": word input over a range that is not whole words
};

const char* ChecksumErrorText(ChecksumError error);
// What is wrong with first..last, in values, beside the message: "the range
// 00000000-0000000C holds 13 bytes, not a multiple of 4: 1 more than 12, 3
// fewer than 16".
std::string ChecksumErrorDetail(ChecksumError error, std::int64_t first, std::int64_t last);

// What keeps the algorithm from running over first..last (a range inside
// the image, first <= last), checked before the work starts.
std::optional<ChecksumError> CheckChecksumRange(const ChecksumAlgorithm& algorithm,
                                                std::int64_t first, std::int64_t last);

// The value over first..last; CheckChecksumRange has passed; not a digest
// (too wide for a number: see ComputeChecksumResult). The SUM values are
// those of ComputeSums, word parity by absolute address included.
std::uint64_t ComputeChecksum(const BufferArea& area, std::int64_t first, std::int64_t last,
                              const ChecksumAlgorithm& algorithm);

// Upper-case hex, one digit per four bits of width (rounded up).
std::string ChecksumText(std::uint64_t value, int width);

// What the algorithm gives over first..last, as it is shown (upper-case
// hex, a digest whole) and as a store writes it: a number's low bytes in
// order, a digest's bytes as they come.
struct ChecksumResult {
    std::string text;
    std::vector<std::uint8_t> bytes;
};

// CheckChecksumRange has passed. Empty only when libcrypto cannot compute
// the digest.
std::optional<ChecksumResult> ComputeChecksumResult(const BufferArea& area, std::int64_t first,
                                                    std::int64_t last,
                                                    const ChecksumAlgorithm& algorithm,
                                                    ByteOrder order);

// The n low bytes of value in the given order.
std::vector<std::uint8_t> ValueBytes(std::uint64_t value, int n, ByteOrder order);

} // namespace quillon
