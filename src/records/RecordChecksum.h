#pragma once

#include <cstdint>
#include <span>

namespace quillon {

// Two's complement of the low byte of the sum.
std::uint8_t IntelHexChecksum(std::span<const std::uint8_t> bytes);
// Ones' complement of the low byte of the sum.
std::uint8_t SRecordChecksum(std::span<const std::uint8_t> bytes);

inline constexpr std::uint8_t IntelHexChecksumOfSum(std::uint32_t sum) {
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}
inline constexpr std::uint8_t SRecordChecksumOfSum(std::uint32_t sum) {
    return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

} // namespace quillon
