/*
 * Computes a checksum or digest over an inclusive address range of the image and gives it as hex
 * text and as bytes to store. A caller first runs CheckChecksumRange, then ComputeChecksumResult,
 * which sends a digest to ComputeDigest and the other kinds through ComputeChecksum, ChecksumText
 * and ValueBytes. The functions share no state and leave the image unchanged.
 */
#include "sums/Checksum.h"

#include "base/AddressText.h"
#include "sums/Adler32.h"
#include "sums/Crc.h"
#include "sums/Digest.h"
#include "sums/SumValues.h"

#include <cstddef>
#include <utility>

namespace quillon {

namespace {
constexpr std::int64_t kWordBytes = 4;
}

const char* ChecksumErrorText(ChecksumError error) {
    switch (error) {
    case ChecksumError::Length:
        return "Length Error!";
    }
    return "";
}

// Meant for a range CheckChecksumRange has refused, so over is 1 to 3. For 0..5, size is 6 and
// over is 2: 2 more than 4, 2 fewer than 8.
std::string ChecksumErrorDetail(ChecksumError error, std::int64_t first, std::int64_t last) {
    switch (error) {
    case ChecksumError::Length: {
        const std::int64_t size = last - first + 1;
        const std::int64_t over = size % kWordBytes;
        return "the range " + AddressToHex(first) + '-' + AddressToHex(last) + " holds " +
               std::to_string(size) + " bytes, not a multiple of 4: " + std::to_string(over) +
               " more than " + std::to_string(size - over) + ", " +
               std::to_string(kWordBytes - over) + " fewer than " +
               std::to_string(size - over + kWordBytes);
    }
    }
    return {};
}

std::optional<ChecksumError> CheckChecksumRange(const ChecksumAlgorithm& algorithm,
                                                std::int64_t first, std::int64_t last) {
    // Crc takes word input last byte first within each word, so a partial word would reach past
    // the range: with 13 bytes, the step for offset 12 would read offset 15.
    if (algorithm.kind == ChecksumKind::Crc32Stm32 && (last - first + 1) % kWordBytes != 0) {
        return ChecksumError::Length;
    }
    return std::nullopt;
}

std::uint64_t ComputeChecksum(const BufferArea& area, std::int64_t first, std::int64_t last,
                              const ChecksumAlgorithm& algorithm) {
    const std::uint8_t* p = area.At(first);
    const auto n = static_cast<std::size_t>(last - first + 1);
    switch (algorithm.kind) {
    case ChecksumKind::Crc:
        return Crc(algorithm.crc).Compute(p, n);
    case ChecksumKind::Crc32Stm32:
        return Crc(algorithm.crc, CrcInput::Words32).Compute(p, n);
    case ChecksumKind::Adler32:
        return UpdateAdler32(kAdler32Start, p, n);
    // The SUM kinds pass addresses rather than p, which no longer tells the absolute address that
    // word parity depends on.
    case ChecksumKind::Sum8_8:
        return ComputeSums(area, first, last).Sum8_8;
    case ChecksumKind::Sum8_16:
        return ComputeSums(area, first, last).Sum8_16;
    case ChecksumKind::Sum16_16:
        return ComputeSums(area, first, last).Sum16_16;
    // A digest does not fit the return type: asked for here it yields 0, not an error.
    case ChecksumKind::Digest:
        break;
    }
    return 0;
}

std::string ChecksumText(std::uint64_t value, int width) {
    return HexDigits(value, (width + 3) / 4);
}

std::vector<std::uint8_t> ValueBytes(std::uint64_t value, int n, ByteOrder order) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // For 0x1234 in 2 bytes the shifts are 0 then 8 in little-endian order, giving 34 12, and
        // 8 then 0 in big-endian order, giving 12 34. n must not exceed 8, as a shift of 64 or
        // more is undefined.
        const int shift = 8 * (order == ByteOrder::LittleEndian ? i : n - 1 - i);
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
    return bytes;
}

std::optional<ChecksumResult> ComputeChecksumResult(const BufferArea& area, std::int64_t first,
                                                    std::int64_t last,
                                                    const ChecksumAlgorithm& algorithm,
                                                    ByteOrder order) {
    ChecksumResult result;
    if (algorithm.kind != ChecksumKind::Digest) {
        const int width = ChecksumWidth(algorithm);
        const std::uint64_t value = ComputeChecksum(area, first, last, algorithm);
        // A 12-bit CRC shows as (12 + 3) / 4 = 3 digits but is stored as (12 + 7) / 8 = 2 bytes,
        // the same rounding as StoredBytes.
        result.text = ChecksumText(value, width);
        result.bytes = ValueBytes(value, (width + 7) / 8, order);
        return result;
    }
    std::optional<std::vector<std::uint8_t>> digest =
        ComputeDigest(algorithm.digest, area.At(first), static_cast<std::size_t>(last - first + 1));
    if (!digest) {
        return std::nullopt;
    }
    result.bytes = std::move(*digest);
    for (const std::uint8_t b : result.bytes) {
        result.text += HexDigits(b, 2);
    }
    return result;
}

} // namespace quillon
