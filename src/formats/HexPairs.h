#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillon {

// Digit values for the record readers: 0..15, or kNotHex. Chosen so that
// 16 * hi + lo is negative whenever either digit is not hexadecimal.
inline constexpr std::int16_t kNotHex = -256;

inline constexpr std::array<std::int16_t, 256> kNibble = [] {
    std::array<std::int16_t, 256> t{};
    for (auto& v : t) {
        v = kNotHex;
    }
    for (int c = '0'; c <= '9'; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(c - '0');
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(c - 'A' + 10);
        t[static_cast<std::size_t>(c + 'a' - 'A')] = static_cast<std::int16_t>(c - 'A' + 10);
    }
    return t;
}();

// The byte spelled by the two characters at p, or a negative value.
inline int HexPair(const char* p) {
    return kNibble[static_cast<unsigned char>(p[0])] * 16 +
           kNibble[static_cast<unsigned char>(p[1])];
}

// The value of count hex digits at p, or -1 when one is not a digit.
inline std::int64_t HexField(const char* p, int count) {
    std::int64_t v = 0;
    for (int i = 0; i < count; ++i) {
        const int d = kNibble[static_cast<unsigned char>(p[i])];
        if (d < 0) {
            return -1;
        }
        v = v * 16 + d;
    }
    return v;
}

// Decodes count pairs starting at p into out and returns their sum, or -1
// when a character is not a hex digit (errorIndex: the pair's index).
inline std::int64_t DecodePairs(const char* p, int count, std::uint8_t* out, int& errorIndex) {
    std::uint32_t sum = 0;
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        const int v = HexPair(p + 2 * i);
        bad |= v;
        out[i] = static_cast<std::uint8_t>(v);
        sum += static_cast<std::uint8_t>(v);
    }
    if (bad < 0) {
        for (int i = 0; i < count; ++i) {
            if (HexPair(p + 2 * i) < 0) {
                errorIndex = i;
                break;
            }
        }
        return -1;
    }
    return sum;
}

} // namespace quillon
