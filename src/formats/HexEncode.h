#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#endif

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
// Sixteen bytes at a time with SSE2, the rest from the table.
inline char* PutHexBytes(char* out, const std::uint8_t* bytes, std::size_t n, std::uint32_t& sum) {
    std::uint32_t s = 0;
    std::size_t i = 0;
#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letterGap = _mm_set1_epi8('A' - '0' - 10);
    const auto ascii = [&](__m128i nibbles) {
        const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), letterGap);
        return _mm_add_epi8(_mm_add_epi8(nibbles, zero), letters);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), low4);
        const __m128i low = _mm_and_si128(v, low4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                         ascii(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16),
                         ascii(_mm_unpackhi_epi8(high, low)));
        const __m128i sad = _mm_sad_epu8(v, _mm_setzero_si128());
        s += static_cast<std::uint32_t>(_mm_cvtsi128_si32(sad) + _mm_extract_epi16(sad, 4));
    }
#endif
    for (; i < n; ++i) {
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
