#pragma once

#include "image/BufferArea.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

enum class ChecksumError {
    Length, // "Length Error!": word input over a range that is not whole words
};

const char* ChecksumErrorText(ChecksumError error);

// What keeps the algorithm from running over first..last (a range inside
// the image, first <= last), checked before the work starts.
std::optional<ChecksumError> CheckChecksumRange(const ChecksumAlgorithm& algorithm,
                                                std::int64_t first, std::int64_t last);

// The value over first..last; CheckChecksumRange has passed. The SUM values
// are those of ComputeSums, word parity by absolute address included.
std::uint64_t ComputeChecksum(const BufferArea& area, std::int64_t first, std::int64_t last,
                              const ChecksumAlgorithm& algorithm);

// Upper-case hex, one digit per four bits of width (rounded up).
std::string ChecksumText(std::uint64_t value, int width);

} // namespace quillon
