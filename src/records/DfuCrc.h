#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// The CRC of a DFU suffix as dfu-util computes it: the reflected CRC-32 of
// zlib, begun at FFFFFFFF, without the final inversion. Feed the bytes in
// pieces by passing the last value back in.
inline constexpr std::uint32_t kDfuCrcStart = 0xFFFFFFFF;
std::uint32_t DfuCrc(const std::uint8_t* data, std::size_t n, std::uint32_t crc = kDfuCrcStart);

} // namespace quillon
