#pragma once

#include "records/SimdLevel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#define QUILLON_PAIRS_SSE2 1
#include <emmintrin.h>
#endif
#if defined(QUILLON_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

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

// The value of count hex digits at p, or -1 when one is not a digit. Two
// digits at a time and without a branch per digit: address fields are on
// every line.
inline std::int64_t HexField(const char* p, int count) {
    std::int64_t v = 0;
    int bad = 0;
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const int b = HexPair(p + i);
        bad |= b;
        v = (v << 8) | (b & 0xFF);
    }
    if (i < count) {
        const int d = kNibble[static_cast<unsigned char>(p[i])];
        bad |= d;
        v = (v << 4) | (d & 0xF);
    }
    return bad < 0 ? -1 : v;
}

// Decodes count pairs starting at p into out and returns their sum, or -1
// when a character is not a hex digit (errorIndex: the first such pair).
// One pair at a time; the reference for DecodePairs.
inline std::int64_t DecodePairsScalar(const char* p, int count, std::uint8_t* out,
                                      int& errorIndex) {
    std::uint32_t sum = 0;
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        const int v = HexPair(p + 2 * std::ptrdiff_t{i});
        bad |= v;
        out[i] = static_cast<std::uint8_t>(v);
        sum += static_cast<std::uint8_t>(v);
    }
    if (bad < 0) {
        for (int i = 0; i < count; ++i) {
            if (HexPair(p + 2 * std::ptrdiff_t{i}) < 0) {
                errorIndex = i;
                break;
            }
        }
        return -1;
    }
    return sum;
}

#if defined(QUILLON_PAIRS_SSE2)
namespace detail {

// 16 characters to the 8 bytes they spell, one in each 16-bit lane; bit k of
// badMask is set when character k is not a hex digit. SSE2 only, so that it
// runs on every x86-64.
inline __m128i DecodeLanes(const char* p, int& badMask) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    // 'A'-'F' and 'a'-'f' are the only characters that | 0x20 makes 'a'-'f'.
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    const __m128i nibble =
        _mm_or_si128(_mm_and_si128(isDigit, digit),
                     _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    badMask = ~_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) & 0xFFFF;
    // A lane holds a pair with its high digit in the low byte.
    const __m128i high = _mm_and_si128(_mm_slli_epi16(nibble, 4), _mm_set1_epi16(0x00F0));
    return _mm_or_si128(high, _mm_srli_epi16(nibble, 8));
}

// 32 characters to 16 bytes; bit k of badMask for character k.
inline __m128i Decode16(const char* p, int& badMask) {
    int badLow = 0;
    int badHigh = 0;
    const __m128i low = DecodeLanes(p, badLow);
    const __m128i high = DecodeLanes(p + 16, badHigh);
    badMask = badLow | (badHigh << 16);
    return _mm_packus_epi16(low, high);
}

// 16 characters to 8 bytes in the low half.
inline __m128i Decode8(const char* p, int& badMask) {
    return _mm_packus_epi16(DecodeLanes(p, badMask), _mm_setzero_si128());
}

inline std::uint32_t SumOfBytes(__m128i bytes) {
    const __m128i s = _mm_sad_epu8(bytes, _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
}

// kKeepFrom[k] keeps bytes k..15 of a register.
inline constexpr std::array<std::array<std::uint8_t, 16>, 16> kKeepFrom = [] {
    std::array<std::array<std::uint8_t, 16>, 16> t{};
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t b = k; b < 16; ++b) {
            t[k][b] = 0xFF;
        }
    }
    return t;
}();

inline __m128i KeepFrom(__m128i bytes, int k) {
    return _mm_and_si128(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                    kKeepFrom[static_cast<std::size_t>(k)].data())));
}

inline int FirstBadPair(int badMask) {
    return __builtin_ctz(static_cast<unsigned>(badMask)) / 2;
}

} // namespace detail
#endif

// As DecodePairsScalar, 16 (or 8) pairs at a time. Reads nothing beyond the
// 2 * count characters: the last block overlaps the one before it instead.
// Blocks are stored whole at 0, 16, 32 ... and the last at count - 16, so
// that PlaceBytes, which loads at the same offsets, gets them forwarded
// straight from the stores.
// Inlined into the readers: called once per record, it is short on the
// common path and the call would cost a fair share of a record.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline std::int64_t
DecodePairsSse2(const char* p, int count, std::uint8_t* out, int& errorIndex) {
#if defined(QUILLON_PAIRS_SSE2)
    int bad = 0;
    if (count >= 16) {
        std::uint32_t sum = 0;
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            const __m128i bytes = detail::Decode16(p + 2 * std::ptrdiff_t{i}, bad);
            if (bad != 0) {
                errorIndex = i + detail::FirstBadPair(bad);
                return -1;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
            sum += detail::SumOfBytes(bytes);
        }
        if (i < count) {
            const int j = count - 16; // pairs j..i-1 are decoded already
            const __m128i bytes = detail::Decode16(p + 2 * std::ptrdiff_t{j}, bad);
            if (bad != 0) {
                errorIndex = j + detail::FirstBadPair(bad);
                return -1;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), bytes);
            sum += detail::SumOfBytes(detail::KeepFrom(bytes, i - j));
        }
        return sum;
    }
    if (count >= 8) {
        const __m128i head = detail::Decode8(p, bad);
        if (bad != 0) {
            errorIndex = detail::FirstBadPair(bad);
            return -1;
        }
        const int j = count - 8;
        const __m128i tail = detail::Decode8(p + 2 * std::ptrdiff_t{j}, bad);
        if (bad != 0) {
            errorIndex = j + detail::FirstBadPair(bad);
            return -1;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), head);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), tail);
        return detail::SumOfBytes(head) + detail::SumOfBytes(detail::KeepFrom(tail, 8 - j));
    }
#endif
    return DecodePairsScalar(p, count, out, errorIndex);
}

#if defined(QUILLON_HAVE_AVX2_PATHS)
namespace detail {

// 32 characters to the 16 bytes they spell, in one 256-bit register; bit k
// of badMask for character k. The same steps as DecodeLanes.
QUILLON_AVX2 inline __m128i Decode16Avx2(const char* p, int& badMask) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i digit = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
    const __m256i letter =
        _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i isLetter =
        _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
    const __m256i nibble =
        _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                        _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
    badMask = ~_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter));
    // high digit * 16 + low digit in each 16-bit lane, then the lanes packed
    // to bytes and the two halves' results brought together.
    const __m256i pairs = _mm256_maddubs_epi16(nibble, _mm256_set1_epi16(0x0110));
    const __m256i packed = _mm256_packus_epi16(pairs, pairs);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

} // namespace detail

// As DecodePairsSse2, with the 16-pair blocks decoded by AVX2 and stored
// at the same offsets.
QUILLON_AVX2 inline std::int64_t DecodePairsAvx2(const char* p, int count, std::uint8_t* out,
                                                 int& errorIndex) {
    if (count < 16) {
        return DecodePairsSse2(p, count, out, errorIndex);
    }
    int bad = 0;
    std::uint32_t sum = 0;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = detail::Decode16Avx2(p + 2 * std::ptrdiff_t{i}, bad);
        if (bad != 0) {
            errorIndex = i + detail::FirstBadPair(bad);
            return -1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
        sum += detail::SumOfBytes(bytes);
    }
    if (i < count) {
        const int j = count - 16;
        const __m128i bytes = detail::Decode16Avx2(p + 2 * std::ptrdiff_t{j}, bad);
        if (bad != 0) {
            errorIndex = j + detail::FirstBadPair(bad);
            return -1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), bytes);
        sum += detail::SumOfBytes(detail::KeepFrom(bytes, i - j));
    }
    return sum;
}
#endif

// The decoder the readers call: the best variant this processor runs.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline std::int64_t
DecodePairs(const char* p, int count, std::uint8_t* out, int& errorIndex) {
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        return DecodePairsAvx2(p, count, out, errorIndex);
    }
#endif
    if (UseSse2()) {
        return DecodePairsSse2(p, count, out, errorIndex);
    }
    return DecodePairsScalar(p, count, out, errorIndex);
}

} // namespace quillon
