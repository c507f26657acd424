/*
 * Looks for a pattern by testing two of its bytes over blocks of neighbouring starts, and calls
 * BytePattern::Matches only for starts where both fit. ChoosePair picks the two bytes;
 * PairScanForward and PairScanBackward then take the AVX2, SSE2 or plain scan, the first that the
 * build and the level checks allow. The block scans leave the starts that fill no block to the
 * plain ones. The scans need the whole pattern to be readable at each of the count starts from at
 * on, and return a start relative to at.
 */
#include "search/PairScan.h"

#include "records/SimdLevel.h"

#if !defined(QUILLON_NO_SIMD) && defined(__SSE2__)
#include <immintrin.h>
#define QUILLON_PAIR_SIMD 1
#endif

namespace quillon {

namespace {

bool Common(std::uint8_t b) {
    return b == 0xFF || b == 0x00;
}

// For a letter, value must be the lower case, as ChoosePair makes it: 4B | 20 and 6B | 20 both
// give 6B, while an upper-case value would never fit.
bool Holds(const ByteTest& t, std::uint8_t b) {
    return t.eitherCase ? (b | 0x20) == t.value : b == t.value;
}

std::optional<std::int64_t> PlainForward(const std::uint8_t* at, std::int64_t from,
                                         std::int64_t count, const BytePattern& p,
                                         const BytePair& pair) {
    for (std::int64_t s = from; s < count; ++s) {
        if (Holds(pair.first, at[s + static_cast<std::int64_t>(pair.firstOffset)]) &&
            Holds(pair.second, at[s + static_cast<std::int64_t>(pair.secondOffset)]) &&
            p.Matches(at + s)) {
            return s;
        }
    }
    return std::nullopt;
}

// to is exclusive: the backward block scans work down from the top and hand over the starts
// 0..to-1.
std::optional<std::int64_t> PlainBackward(const std::uint8_t* at, std::int64_t to,
                                          const BytePattern& p, const BytePair& pair) {
    for (std::int64_t s = to - 1; s >= 0; --s) {
        if (Holds(pair.first, at[s + static_cast<std::int64_t>(pair.firstOffset)]) &&
            Holds(pair.second, at[s + static_cast<std::int64_t>(pair.secondOffset)]) &&
            p.Matches(at + s)) {
            return s;
        }
    }
    return std::nullopt;
}

#if defined(QUILLON_PAIR_SIMD)

// Each byte of the result is FF where the test holds and 00 elsewhere. The load is an unaligned
// one because a start plus an offset can be any address.
__m128i Test16(const ByteTest& t, const std::uint8_t* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (t.eitherCase) {
        v = _mm_or_si128(v, _mm_set1_epi8(0x20));
    }
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(t.value)));
}

// Bit i stands for start s + i: with offsets 0 and 3, bytes s..s+15 take the first test and
// s+3..s+18 the second.
unsigned Hits16(const std::uint8_t* s, const BytePair& pair) {
    const __m128i both = _mm_and_si128(Test16(pair.first, s + pair.firstOffset),
                                       Test16(pair.second, s + pair.secondOffset));
    return static_cast<unsigned>(_mm_movemask_epi8(both));
}

std::optional<std::int64_t> Sse2Forward(const std::uint8_t* at, std::int64_t count,
                                        const BytePattern& p, const BytePair& pair) {
    std::int64_t s = 0;
    // Whole blocks only, so no load goes past the bytes of the last start: 40 starts give blocks
    // at 0 and 16, and PlainForward takes 32..39.
    for (; s + 16 <= count; s += 16) {
        // m & (m - 1) drops the lowest set bit, so the starts are checked in ascending order.
        for (unsigned m = Hits16(at + s, pair); m != 0; m &= m - 1) {
            const std::int64_t start = s + __builtin_ctz(m);
            if (p.Matches(at + start)) {
                return start;
            }
        }
    }
    return PlainForward(at, s, count, p, pair);
}

std::optional<std::int64_t> Sse2Backward(const std::uint8_t* at, std::int64_t count,
                                         const BytePattern& p, const BytePair& pair) {
    std::int64_t end = count;
    // Blocks are cut from the top: 40 starts give 24..39 and 8..23, and 0..7 remain.
    for (; end >= 16; end -= 16) {
        const std::int64_t s = end - 16;
        for (unsigned m = Hits16(at + s, pair); m != 0;) {
            // The highest set bit is the last candidate of the block; m is not 0 here, as
            // __builtin_clz requires.
            const int bit = 31 - __builtin_clz(m);
            if (p.Matches(at + s + bit)) {
                return s + bit;
            }
            m &= ~(1U << bit);
        }
    }
    return PlainBackward(at, end, p, pair);
}

#if defined(QUILLON_HAVE_AVX2_PATHS)

QUILLON_AVX2 __m256i Test32(const ByteTest& t, const std::uint8_t* p) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (t.eitherCase) {
        v = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
    }
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(t.value)));
}

QUILLON_AVX2 unsigned Hits32(const std::uint8_t* s, const BytePair& pair) {
    const __m256i both = _mm256_and_si256(Test32(pair.first, s + pair.firstOffset),
                                          Test32(pair.second, s + pair.secondOffset));
    return static_cast<unsigned>(_mm256_movemask_epi8(both));
}

QUILLON_AVX2 std::optional<std::int64_t> Avx2Forward(const std::uint8_t* at, std::int64_t count,
                                                     const BytePattern& p, const BytePair& pair) {
    std::int64_t s = 0;
    // Two blocks a round, tested together: hits are rare.
    for (; s + 64 <= count; s += 64) {
        // The upper half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined.
        const std::uint64_t m =
            Hits32(at + s, pair) | (std::uint64_t{Hits32(at + s + 32, pair)} << 32);
        for (std::uint64_t rest = m; rest != 0; rest &= rest - 1) {
            const std::int64_t start = s + __builtin_ctzll(rest);
            if (p.Matches(at + start)) {
                return start;
            }
        }
    }
    // Runs at most once, as fewer than 64 starts are left: of 100, it takes 64..95 and
    // PlainForward 96..99.
    for (; s + 32 <= count; s += 32) {
        for (unsigned m = Hits32(at + s, pair); m != 0; m &= m - 1) {
            const std::int64_t start = s + __builtin_ctz(m);
            if (p.Matches(at + start)) {
                return start;
            }
        }
    }
    return PlainForward(at, s, count, p, pair);
}

QUILLON_AVX2 std::optional<std::int64_t> Avx2Backward(const std::uint8_t* at, std::int64_t count,
                                                      const BytePattern& p, const BytePair& pair) {
    std::int64_t end = count;
    // Of 100 starts, this loop takes 36..99, the next 4..35 and PlainBackward 0..3.
    for (; end >= 64; end -= 64) {
        const std::int64_t s = end - 64;
        const std::uint64_t m =
            Hits32(at + s, pair) | (std::uint64_t{Hits32(at + s + 32, pair)} << 32);
        for (std::uint64_t rest = m; rest != 0;) {
            const int bit = 63 - __builtin_clzll(rest);
            if (p.Matches(at + s + bit)) {
                return s + bit;
            }
            // The 1 must be 64 bits wide, since bit goes up to 63.
            rest &= ~(std::uint64_t{1} << bit);
        }
    }
    for (; end >= 32; end -= 32) {
        const std::int64_t s = end - 32;
        for (unsigned m = Hits32(at + s, pair); m != 0;) {
            const int bit = 31 - __builtin_clz(m);
            if (p.Matches(at + s + bit)) {
                return s + bit;
            }
            m &= ~(1U << bit);
        }
    }
    return PlainBackward(at, end, p, pair);
}

#endif
#endif

} // namespace

std::optional<BytePair> ChoosePair(const BytePattern& pattern) {
    // The first byte that is not ??, preferring one that is neither FF nor
    // 00 (a blank image is all FF); the second the farthest other such byte,
    // with the same preference.
    const auto pick = [&](std::optional<std::size_t> skip, bool fromEnd) {
        std::optional<std::size_t> best;
        for (std::size_t n = 0; n < pattern.size(); ++n) {
            // Counting n upwards in both directions keeps the unsigned index from wrapping below
            // 0.
            const std::size_t i = fromEnd ? pattern.size() - 1 - n : n;
            if (pattern.match[i] == BytePattern::Match::Any || (skip && *skip == i)) {
                continue;
            }
            const bool common =
                pattern.match[i] == BytePattern::Match::Exact && Common(pattern.bytes[i]);
            // An Exact FF or 00 is kept only while nothing else is; the search goes on and the
            // first better byte replaces it. A letter of either case counts as better.
            if (!best || !common) {
                best = i;
                if (!common) {
                    break;
                }
            }
        }
        return best;
    };
    const std::optional<std::size_t> a = pick(std::nullopt, false);
    if (!a) {
        return std::nullopt;
    }
    const std::optional<std::size_t> b = pick(a, true);
    if (!b) {
        return std::nullopt;
    }
    const auto test = [&](std::size_t i) {
        const bool fold = pattern.match[i] == BytePattern::Match::EitherCase;
        return ByteTest{
            static_cast<std::uint8_t>(fold ? pattern.bytes[i] | 0x20 : pattern.bytes[i]), fold};
    };
    // b can lie before a: the pattern FF 12 gives a = 1 and b = 0.
    const std::size_t lo = std::min(*a, *b);
    const std::size_t hi = std::max(*a, *b);
    return BytePair{lo, hi, test(lo), test(hi)};
}

std::optional<std::int64_t> PairScanForward(const std::uint8_t* at, std::int64_t count,
                                            const BytePattern& pattern, const BytePair& pair) {
#if defined(QUILLON_PAIR_SIMD)
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        return Avx2Forward(at, count, pattern, pair);
    }
#endif
    if (UseSse2()) {
        return Sse2Forward(at, count, pattern, pair);
    }
#endif
    // Reached when neither level check holds or the build has no vector scans.
    return PlainForward(at, 0, count, pattern, pair);
}

std::optional<std::int64_t> PairScanBackward(const std::uint8_t* at, std::int64_t count,
                                             const BytePattern& pattern, const BytePair& pair) {
#if defined(QUILLON_PAIR_SIMD)
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        return Avx2Backward(at, count, pattern, pair);
    }
#endif
    if (UseSse2()) {
        return Sse2Backward(at, count, pattern, pair);
    }
#endif
    return PlainBackward(at, count, pattern, pair);
}

} // namespace quillon
