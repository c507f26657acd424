#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon {

// Upper-case digit pairs of every byte value, so that the writers emit a byte
// with one two-character copy instead of two table look-ups and shifts.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < pairs.size(); ++b) {
        pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
    }
    return pairs;
}();

inline char* PutHexByte(char* out, std::uint8_t value) {
    std::memcpy(out, kHexPairs[value].data(), 2);
    return out + 2;
}

// Writes the low `bytes` bytes of value, most significant first.
inline char* PutHexBigEndian(char* out, std::uint32_t value, int bytes, std::uint32_t& sum) {
    for (int i = bytes - 1; i >= 0; --i) {
        const auto b = static_cast<std::uint8_t>(value >> (8 * i));
        sum += b;
        out = PutHexByte(out, b);
    }
    return out;
}

// Writes n bytes as digit pairs and adds them to sum (for the record checksum).
inline char* PutHexBytes(char* out, const std::uint8_t* bytes, std::size_t n, std::uint32_t& sum) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        s += bytes[i];
        std::memcpy(out + 2 * i, kHexPairs[bytes[i]].data(), 2);
    }
    sum += s;
    return out + 2 * n;
}

inline char* PutLineEnd(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

} // namespace quillon
