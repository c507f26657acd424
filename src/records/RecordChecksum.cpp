/*
 * Both formats share one plain byte sum over the span and differ only in how its low byte is
 * complemented.
 */
#include "records/RecordChecksum.h"

namespace quillon {

namespace {
std::uint32_t Sum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) {
        // Wrapping at 32 bits would leave the low byte, all the checksums use, unchanged.
        sum += b;
    }
    return sum;
}
} // namespace

std::uint8_t IntelHexChecksum(std::span<const std::uint8_t> bytes) {
    return IntelHexChecksumOfSum(Sum(bytes));
}

std::uint8_t SRecordChecksum(std::span<const std::uint8_t> bytes) {
    return SRecordChecksumOfSum(Sum(bytes));
}

} // namespace quillon
