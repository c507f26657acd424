/*
 * Computes the two running sums of ADLER-32, packed with s2 in the high 16 bits and s1 in the low
 * ones, and can continue from an earlier result. Where AVX2 is present, UpdateAdler32 gives the
 * whole 32-byte vectors to Avx2 and the tail to UpdateAdler32Plain; otherwise the plain loop takes
 * everything. Both delay the modulo to the end of a block and return reduced sums, which lets one
 * carry on from the other.
 */
#include "sums/Adler32.h"

#if defined(__x86_64__) && !defined(QUILLON_NO_SIMD)
#define QUILLON_ADLER_AVX2 1
#include <immintrin.h>
#endif

namespace quillon {

namespace {

// The largest prime below 65536, so a reduced sum fits in 16 bits and the two pack without
// overlap.
constexpr std::uint32_t kBase = 65521;
// The most bytes after which both sums still fit in 32 bits unreduced
// (255 n (n + 1) / 2 + (n + 1) (kBase - 1) < 2^32).
constexpr std::size_t kMaxUnreduced = 5552;

#ifdef QUILLON_ADLER_AVX2
// Bytes in one vector; the block below is thus 5552 / 32 = 173 vectors, or 5536 bytes.
constexpr std::size_t kVector = 32;
// Whole vectors, so that a block never ends inside one.
constexpr std::size_t kVectorBlock = kMaxUnreduced / kVector * kVector;

// Per 32 bytes: s1 grows by their sum, s2 by 32 times the old s1 plus each
// byte weighted by its distance from the end (32 down to 1).
__attribute__((target("avx2"))) std::uint32_t Avx2(std::uint32_t adler, const std::uint8_t* p,
                                                   std::size_t& n) {
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i weights =
        _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                         13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Ends with n at the 0 to 31 bytes that fill no vector, which the caller must still add.
    while (n >= kVector) {
        const std::size_t block = n < kVectorBlock ? n / kVector * kVector : kVectorBlock;
        // The old sum sits in one lane only, because the eight lanes are added up at the end and
        // it must count once.
        __m256i vs1 = _mm256_setr_epi32(static_cast<int>(s1), 0, 0, 0, 0, 0, 0, 0);
        __m256i vs2 = _mm256_setr_epi32(static_cast<int>(s2), 0, 0, 0, 0, 0, 0, 0);
        __m256i previous = zero; // the sum of s1 before each vector
        for (std::size_t i = 0; i < block; i += kVector) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            // Must come before vs1 grows: s2 gains 32 times the s1 from before this vector.
            previous = _mm256_add_epi32(previous, vs1);
            vs1 = _mm256_add_epi32(vs1, _mm256_sad_epu8(v, zero));
            // A pair reaches at most 255 * (32 + 31) = 16065, so the signed 16-bit step cannot
            // saturate; the multiply by ones then widens pairs to 32 bits.
            vs2 = _mm256_add_epi32(vs2, _mm256_madd_epi16(_mm256_maddubs_epi16(v, weights), ones));
        }
        // The factor 32, applied once for the block instead of at each vector.
        vs2 = _mm256_add_epi32(vs2, _mm256_slli_epi32(previous, 5));
        alignas(32) std::uint32_t a[8];
        alignas(32) std::uint32_t b[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(a), vs1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(b), vs2);
        // 64 bits, so that adding eight 32-bit lanes cannot wrap.
        std::uint64_t t1 = 0;
        std::uint64_t t2 = 0;
        for (int k = 0; k < 8; ++k) {
            t1 += a[k];
            t2 += b[k];
        }
        s1 = static_cast<std::uint32_t>(t1 % kBase);
        s2 = static_cast<std::uint32_t>(t2 % kBase);
        p += block;
        n -= block;
    }
    return s2 << 16 | s1;
}
#endif

} // namespace

std::uint32_t UpdateAdler32Plain(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    while (n > 0) {
        const std::size_t block = n < kMaxUnreduced ? n : kMaxUnreduced;
        for (std::size_t i = 0; i < block; ++i) {
            s1 += p[i];
            // Uses s1 with the byte already in it: from the start value 1, the byte 61 gives s1 =
            // 98 and s2 = 98, packed as 00620062.
            s2 += s1;
        }
        s1 %= kBase;
        s2 %= kBase;
        p += block;
        n -= block;
    }
    return s2 << 16 | s1;
}

bool HaveAdler32Simd() {
#ifdef QUILLON_ADLER_AVX2
    // The processor is asked on the first call only; later calls read the kept answer.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

std::uint32_t UpdateAdler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n) {
#ifdef QUILLON_ADLER_AVX2
    if (HaveAdler32Simd()) {
        // Avx2 lowers left by what it used: of 100 bytes it takes 96, so data moves on by 96 and 4
        // remain.
        const std::size_t whole = n;
        std::size_t left = n;
        adler = Avx2(adler, data, left);
        data += whole - left;
        n = left;
    }
#endif
    return UpdateAdler32Plain(adler, data, n);
}

} // namespace quillon
