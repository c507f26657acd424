#pragma once

#include "sums/CrcModel.h"

#include <optional>
#include <span>
#include <string_view>

namespace quillon {

enum class ChecksumKind {
    Crc,        // the CRC model over the bytes
    Crc32Stm32, // CRC-32/MPEG-2 over little-endian 32-bit words, each fed high byte first
    Adler32,
    Sum8_8, // the three SUM values
    Sum8_16,
    Sum16_16,
    Digest, // a message digest through libcrypto, stored in its own byte order
};

// How a value wider than a byte is laid out in the image.
enum class ByteOrder { BigEndian, LittleEndian };

// A checksum a target may check: its catalogue name, what computes it and,
// for the CRCs, the model; for a digest, libcrypto's name for it and the
// bits it has.
struct ChecksumAlgorithm {
    std::string_view name;
    ChecksumKind kind = ChecksumKind::Crc;
    CrcModel crc{};
    std::string_view digest{};
    int digestWidth = 0;
};

// The name of a CRC given by its parameters.
inline constexpr std::string_view kCustomChecksumName = "CUSTOM";

// Every named CRC and SUM, in the order they are offered.
std::span<const ChecksumAlgorithm> ChecksumAlgorithms();

// Other names some algorithms are known by.
struct ChecksumAlias {
    std::string_view alias;
    std::string_view name;
};
std::span<const ChecksumAlias> ChecksumAliases();

// The digests, offered after them: their values are too wide for a number
// and have no byte order to choose.
std::span<const ChecksumAlgorithm> DigestAlgorithms();

bool IsDigest(const ChecksumAlgorithm& algorithm);

// The algorithm of a name or one of its aliases, a digest's included,
// compared without regard to letter case; CUSTOM is not among them (it
// needs its parameters).
std::optional<ChecksumAlgorithm> FindChecksumAlgorithm(std::string_view name);

// A CRC of one's own; model must be valid.
ChecksumAlgorithm CustomChecksum(const CrcModel& model);

// The number of bits of the algorithm's value.
int ChecksumWidth(const ChecksumAlgorithm& algorithm);

} // namespace quillon
