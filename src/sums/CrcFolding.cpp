#include "sums/CrcFolding.h"

// The folding needs carry-less multiplication; the build itself stays at the
// x86-64 baseline, so the code is compiled for the instructions it uses and
// chosen at run time.
#if defined(__x86_64__) && !defined(QUILLON_NO_SIMD)
#define QUILLON_CLMUL_FOLDING 1
#include <immintrin.h>
#endif

namespace quillon::detail {

#ifdef QUILLON_CLMUL_FOLDING

namespace {

#define QUILLON_FOLDING_TARGET __attribute__((target("pclmul,ssse3")))

QUILLON_FOLDING_TARGET inline __m128i Fold(__m128i block, __m128i multipliers) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, multipliers, 0x00),
                         _mm_clmulepi64_si128(block, multipliers, 0x11));
}

QUILLON_FOLDING_TARGET inline __m128i Load(const std::uint8_t* p, __m128i shuffle) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shuffle);
}

} // namespace

bool HaveClmulFolding() {
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return have;
}

// Each 128-bit block is a polynomial; moving it forward by d bits is a
// multiplication by x^d, done on its two halves with x^d reduced modulo the
// CRC polynomial beforehand, so the product stays within 128 bits. Four
// blocks in flight hide the multiplier's latency.
QUILLON_FOLDING_TARGET std::size_t FoldBlocks(const Crc::Folding& folding, bool reflected,
                                              std::uint64_t reg, const std::uint8_t* data,
                                              std::size_t n, std::uint8_t rest[16]) {
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(folding.shuffle));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(folding.by128[1]),
                                         static_cast<long long>(folding.by128[0]));
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(folding.by512[1]),
                                         static_cast<long long>(folding.by512[0]));
    // The register enters the first input bits: the low end of a reflected
    // block, the high end otherwise.
    const __m128i start = reflected ? _mm_set_epi64x(0, static_cast<long long>(reg))
                                    : _mm_set_epi64x(static_cast<long long>(reg), 0);

    const std::uint8_t* p = data;
    __m128i x0 = _mm_xor_si128(Load(p, shuffle), start);
    __m128i x1 = Load(p + 16, shuffle);
    __m128i x2 = Load(p + 32, shuffle);
    __m128i x3 = Load(p + 48, shuffle);
    p += 64;
    std::size_t left = n - 64;
    for (; left >= 64; left -= 64, p += 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), Load(p, shuffle));
        x1 = _mm_xor_si128(Fold(x1, by512), Load(p + 16, shuffle));
        x2 = _mm_xor_si128(Fold(x2, by512), Load(p + 32, shuffle));
        x3 = _mm_xor_si128(Fold(x3, by512), Load(p + 48, shuffle));
    }
    __m128i x = _mm_xor_si128(Fold(x0, by128), x1);
    x = _mm_xor_si128(Fold(x, by128), x2);
    x = _mm_xor_si128(Fold(x, by128), x3);
    for (; left >= 16; left -= 16, p += 16) {
        x = _mm_xor_si128(Fold(x, by128), Load(p, shuffle));
    }
    if (!reflected) {
        x = _mm_shuffle_epi8(x, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x);
    return static_cast<std::size_t>(p - data);
}

#else

bool HaveClmulFolding() {
    return false;
}

std::size_t FoldBlocks(const Crc::Folding&, bool, std::uint64_t, const std::uint8_t*, std::size_t,
                       std::uint8_t[16]) {
    return 0;
}

#endif

} // namespace quillon::detail
