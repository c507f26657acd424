#include "sums/SumValues.h"

#include "base/AddressText.h"

#include <cstddef>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

// Every value follows from two sums: the bytes at even addresses (the high
// bytes of the words) and those at odd addresses. Neither needs reducing until
// the end: 64 bits hold 255 x 2 GiB many times over.
struct ParitySums {
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
};

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
// Adds the bytes of the whole 16-byte blocks at p (an even address) to sums
// and returns how many bytes that was. _mm_sad_epu8 against zero adds eight
// bytes into a 64-bit lane; masking the odd bytes away gives the even sum,
// and the odd sum is the rest.
std::size_t AddBlocks(const std::uint8_t* p, std::size_t n, ParitySums& sums) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i evenBytes = _mm_set1_epi16(0x00FF);
    __m128i all0 = zero;
    __m128i all1 = zero;
    __m128i even0 = zero;
    __m128i even1 = zero;
    std::size_t i = 0;
    // Four blocks per step on two accumulator pairs keeps the adds independent.
    for (; i + 64 <= n; i += 64) {
        const auto* q = reinterpret_cast<const __m128i*>(p + i);
        const __m128i a = _mm_loadu_si128(q);
        const __m128i b = _mm_loadu_si128(q + 1);
        const __m128i c = _mm_loadu_si128(q + 2);
        const __m128i d = _mm_loadu_si128(q + 3);
        all0 = _mm_add_epi64(all0, _mm_add_epi64(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
        all1 = _mm_add_epi64(all1, _mm_add_epi64(_mm_sad_epu8(c, zero), _mm_sad_epu8(d, zero)));
        even0 =
            _mm_add_epi64(even0, _mm_add_epi64(_mm_sad_epu8(_mm_and_si128(a, evenBytes), zero),
                                               _mm_sad_epu8(_mm_and_si128(b, evenBytes), zero)));
        even1 =
            _mm_add_epi64(even1, _mm_add_epi64(_mm_sad_epu8(_mm_and_si128(c, evenBytes), zero),
                                               _mm_sad_epu8(_mm_and_si128(d, evenBytes), zero)));
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        all0 = _mm_add_epi64(all0, _mm_sad_epu8(a, zero));
        even0 = _mm_add_epi64(even0, _mm_sad_epu8(_mm_and_si128(a, evenBytes), zero));
    }
    alignas(16) std::uint64_t all[2];
    alignas(16) std::uint64_t even[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(all), _mm_add_epi64(all0, all1));
    _mm_store_si128(reinterpret_cast<__m128i*>(even), _mm_add_epi64(even0, even1));
    sums.even += even[0] + even[1];
    sums.odd += (all[0] + all[1]) - (even[0] + even[1]);
    return i;
}
#endif

// p holds the byte of an even address; n bytes from there.
void AddEvenAligned(const std::uint8_t* p, std::size_t n, ParitySums& sums) {
    std::size_t i = 0;
#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
    i = AddBlocks(p, n, sums);
#endif
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
    for (; i + 2 <= n; i += 2) {
        even += p[i];
        odd += p[i + 1];
    }
    if (i < n) {
        even += p[i];
    }
    sums.even += even;
    sums.odd += odd;
}

} // namespace

SumValues ComputeSums(const BufferArea& area, std::int64_t first, std::int64_t last) {
    ParitySums sums;
    const std::uint8_t* p = area.At(first);
    auto n = static_cast<std::size_t>(last - first + 1);
    // Word parity is that of the absolute address: an odd first byte is the
    // low byte of a word whose high byte lies outside the range.
    if (first % 2 != 0) {
        sums.odd += *p;
        ++p;
        --n;
    }
    AddEvenAligned(p, n, sums);

    SumValues values;
    values.Sum8_16 = static_cast<std::uint16_t>(sums.even + sums.odd);
    values.Sum8_8 = static_cast<std::uint8_t>(values.Sum8_16);
    values.Sum16_16 = static_cast<std::uint16_t>(sums.even * 256 + sums.odd);
    return values;
}

std::string SumText8(std::uint8_t value) {
    return HexDigits(value, 2);
}

std::string SumText16(std::uint16_t value) {
    return HexDigits(value, 4);
}

} // namespace quillon
