#pragma once

#include "records/HexPairs.h"
#include "records/IntelHexCodec.h"
#include "records/SRecordCodec.h"
#include "records/SimdLevel.h"

#include <cstddef>
#include <cstdint>

// Whole data lines of the shapes most files are made of (16 or 32 data bytes:
// Intel HEX data records, S1, S2 and S3 records) decoded and checked in a few
// AVX2 steps, straight from the text that follows them: no search for the
// line end first, no field read on its own. A decoder takes a line only when
// the general codec would take it without any complaint: every digit
// hexadecimal, the count the shape calls for, a data type, a line end right
// after the checksum, and a checksum that holds. Anything else it leaves to
// the general codec, which then says what is wrong and where, as always.
#if defined(QUILLON_HAVE_AVX2_PATHS)
#include <immintrin.h>

namespace quillon::common_records {

// Data blocks of 16 bytes a line of the common shape carries: 1 or 2. A
// buffer for its data holds 16 * kMaxBlocks bytes, aligned to 16.
inline constexpr int kMaxBlocks = 2;

// Where a run of such lines ends: the line after it, and the number of the
// run's last line.
struct Run {
    const char* next = nullptr;
    std::int64_t line = 0;
};

namespace detail {

// The constants of the decoders, as one 32-byte row each: loaded where they
// are used, as an operand, rather than built in registers on every line.
struct alignas(32) Row {
    char b[32];
};
inline constexpr Row Repeat(const char (&t)[16]) {
    Row r{};
    for (int i = 0; i < 32; ++i) {
        r.b[i] = t[i % 16];
    }
    return r;
}
// Each character's class by its low half (bit 0: 0-9, bit 1: 1-6) and by its
// high half (bit 0: 3, bit 1: 4 or 6). '0'-'9' are 3 and 0-9, 'A'-'F' and
// 'a'-'f' 4 or 6 and 1-6: a character is a hex digit exactly where its two
// classes share a bit.
inline constexpr Row kByLow = Repeat({1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0});
inline constexpr Row kByHigh = Repeat({0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
// What a letter adds to its low half to make its value.
inline constexpr Row kLetterAdds = Repeat({0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
inline constexpr Row kLowHalf =
    Repeat({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15});
// 16 * high digit + low digit, by vpmaddubsw.
inline constexpr Row kPairWeights =
    Repeat({16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1, 16, 1});
// 32 bytes of 0, then 32 of FF: the 32 bytes at kOnesFrom + 32 - n are
// FF from byte n on.
alignas(32) inline constexpr char kOnesFrom[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

QUILLON_AVX2 inline __m256i Load(const Row& r) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(r.b));
}

// The values of the 32 characters at p as hex digits (0..15), and in valid a
// byte that is 0 where the character is not a hex digit.
QUILLON_AVX2 inline __m256i Nibbles(const char* p, __m256i& valid) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i low = _mm256_and_si256(v, Load(kLowHalf));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), Load(kLowHalf));
    valid = _mm256_and_si256(_mm256_shuffle_epi8(Load(kByLow), low),
                             _mm256_shuffle_epi8(Load(kByHigh), high));
    return _mm256_add_epi8(low, _mm256_shuffle_epi8(Load(kLetterAdds), high));
}

// The pairs of characters from `from` on, taken as HeadPairs pairs of head
// (count, address, type as the format has them), 16 * Blocks data pairs
// and the checksum pair: the data into data, the first eight pairs into head
// (pair 0 in the low byte), the sum of all the pairs' bytes into sum (its low
// byte). Reads the 32 * (Blocks + 1) characters from `from` on; false when
// one of the pairs has a character that is not a hex digit.
template <int Blocks, int HeadPairs>
QUILLON_AVX2 inline bool DecodePairs(const char* from, std::uint8_t* data, std::uint64_t& head,
                                     std::uint32_t& sum) {
    static_assert(HeadPairs > 0 && HeadPairs < 16);
    constexpr int kLastPairs = HeadPairs + 1; // in the last block: data's end, checksum
    constexpr std::ptrdiff_t kAfterLastPairs = 32 - 2 * kLastPairs;
    __m128i block[Blocks + 1];
    __m256i valid = _mm256_setzero_si256();
    for (int j = 0; j <= Blocks; ++j) {
        __m256i v;
        const __m256i pairs =
            _mm256_maddubs_epi16(Nibbles(from + std::ptrdiff_t{32} * j, v), Load(kPairWeights));
        block[j] = _mm256_castsi256_si128(
            _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08));
        if (j == Blocks) {
            // The characters after the checksum are the next line's.
            v = _mm256_or_si256(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                       kOnesFrom + kAfterLastPairs)));
        }
        valid = j == 0 ? v : _mm256_min_epu8(valid, v);
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(valid, _mm256_setzero_si256())) != 0) {
        return false;
    }
    // Sums of bytes wrap at 256 lane by lane: only the low byte matters.
    __m128i bytes = block[0];
    for (int j = 0; j < Blocks; ++j) {
        _mm_store_si128(reinterpret_cast<__m128i*>(data + std::ptrdiff_t{16} * j),
                        _mm_alignr_epi8(block[j + 1], block[j], HeadPairs));
        if (j > 0) {
            bytes = _mm_add_epi8(bytes, block[j]);
        }
    }
    const __m128i lastPairs = _mm_cvtsi64_si128((std::int64_t{1} << (8 * kLastPairs)) - 1);
    bytes = _mm_add_epi8(bytes, _mm_and_si128(block[Blocks], lastPairs));
    const __m128i s = _mm_sad_epu8(bytes, _mm_setzero_si128());
    sum = static_cast<std::uint32_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
    head = static_cast<std::uint64_t>(_mm_cvtsi128_si64(block[0]));
    return true;
}

// Where the line after one of length n that ends at p[n] (CR or LF) starts.
inline const char* AfterLineEnd(const char* p, int n) {
    return p + n + 1 + (p[n] == '\r' && p[n + 1] == '\n');
}

inline bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace detail

// How much text from a line's start a decoder below needs, beyond the line.
template <int Blocks> inline constexpr int kHexReach = 1 + 32 * (Blocks + 1);
template <int Blocks> inline constexpr int kSRecordReach = 2 + 32 * (Blocks + 1);

// The Intel HEX data record of 16 * Blocks bytes at p, if it is one that
// the general codec takes whole and whose checksum holds. [p, end) must be
// readable; a line that starts less than kHexReach before end is left to
// the general codec. Returns where the next line starts, with the address and
// the data (into data, aligned to 16); nullptr when the line is not taken.
template <int Blocks>
QUILLON_AVX2 inline const char* DecodeHexLine(const char* p, const char* end,
                                              std::uint32_t& address, std::uint8_t* data) {
    constexpr int kLength = ihex::kRecordOverhead + 32 * Blocks;
    if (end - p < kHexReach<Blocks> || p[0] != ':' || !detail::IsLineEnd(p[kLength])) {
        return nullptr;
    }
    std::uint64_t head = 0;
    std::uint32_t sum = 0;
    if (!detail::DecodePairs<Blocks, ihex::kDataAt / 2>(p + ihex::kCountAt, data, head, sum)) {
        return nullptr;
    }
    // The count, and the type 00 (a data record); then the checksum, which
    // with it the bytes of a record sum to 0.
    if ((head & 0xFF0000FF) != std::uint64_t{16} * Blocks || (sum & 0xFF) != 0) {
        return nullptr;
    }
    address = __builtin_bswap16(static_cast<std::uint16_t>(head >> 8));
    return detail::AfterLineEnd(p, kLength);
}

// The same for an S1, S2 or S3 record (kind 1, 2 or 3) of 16 * Blocks data
// bytes. Only the upper-case S: a lower-case one goes the general way.
template <int Kind, int Blocks>
QUILLON_AVX2 inline const char* DecodeSRecordLine(const char* p, const char* end,
                                                  std::uint32_t& address, std::uint8_t* data) {
    static_assert(Kind >= 1 && Kind <= 3);
    constexpr int kAddressBytes = Kind + 1;
    constexpr int kDataAt = srec::kAddressAt + 2 * kAddressBytes;
    constexpr int kLength = kDataAt + 32 * Blocks + 2;
    constexpr int kCount = kAddressBytes + 16 * Blocks + 1;
    if (end - p < kSRecordReach<Blocks> || p[0] != 'S' || p[srec::kTypeAt] != '0' + Kind ||
        !detail::IsLineEnd(p[kLength])) {
        return nullptr;
    }
    std::uint64_t head = 0;
    std::uint32_t sum = 0;
    if (!detail::DecodePairs<Blocks, 1 + kAddressBytes>(p + srec::kCountAt, data, head, sum)) {
        return nullptr;
    }
    // With its checksum, a record's bytes sum to FF.
    if ((head & 0xFF) != kCount || (sum & 0xFF) != 0xFF) {
        return nullptr;
    }
    // The address: big-endian, after the count.
    const std::uint32_t after = __builtin_bswap32(static_cast<std::uint32_t>(head >> 8));
    address = after >> (8 * (4 - kAddressBytes));
    return detail::AfterLineEnd(p, kLength);
}

} // namespace quillon::common_records
#endif
