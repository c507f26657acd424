/*
 * Holds the constant tables of CRC, SUM and digest algorithms and looks them up by name.
 * FindChecksumAlgorithm first turns an alias into its catalogue name, then searches the checksums
 * and after them the digests; CustomChecksum builds an entry that is in no table. The tables are
 * constant and last as long as the program, so the spans handed out and the names inside copied
 * entries stay valid.
 */
#include "sums/ChecksumCatalogue.h"

#include "base/TextCompare.h"

#include <array>

namespace quillon {

namespace {

// poly is written high bit first without its x^width term, also where refin is true: 0x8005 at
// width 16 stands for x^16 + x^15 + x^2 + 1, and the Crc constructor does the reflecting. A row
// entered already reflected would give wrong values.
constexpr CrcModel Model(int width, std::uint64_t poly, std::uint64_t init, bool refin, bool refout,
                         std::uint64_t xorout) {
    return CrcModel{width, poly, init, refin, refout, xorout};
}

// Shared by CRC-32/MPEG-2 and CRC-32/STM32, which differ only in kind: the first takes the bytes
// 01 02 03 04 as they stand, the second as 04 03 02 01.
constexpr CrcModel kMpeg2 = Model(32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0);

// Parameters as the CRC catalogue gives them.
constexpr std::array<ChecksumAlgorithm, 20> kAlgorithms = {{
    {"CRC-8/SMBUS", ChecksumKind::Crc, Model(8, 0x07, 0x00, false, false, 0x00)},
    {"CRC-8/MAXIM-DOW", ChecksumKind::Crc, Model(8, 0x31, 0x00, true, true, 0x00)},
    {"CRC-16/ARC", ChecksumKind::Crc, Model(16, 0x8005, 0x0000, true, true, 0x0000)},
    {"CRC-16/IBM-3740", ChecksumKind::Crc, Model(16, 0x1021, 0xFFFF, false, false, 0x0000)},
    {"CRC-16/XMODEM", ChecksumKind::Crc, Model(16, 0x1021, 0x0000, false, false, 0x0000)},
    {"CRC-16/KERMIT", ChecksumKind::Crc, Model(16, 0x1021, 0x0000, true, true, 0x0000)},
    {"CRC-16/MODBUS", ChecksumKind::Crc, Model(16, 0x8005, 0xFFFF, true, true, 0x0000)},
    {"CRC-16/IBM-SDLC", ChecksumKind::Crc, Model(16, 0x1021, 0xFFFF, true, true, 0xFFFF)},
    {"CRC-32/ISO-HDLC", ChecksumKind::Crc,
     Model(32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF)},
    {"CRC-32/BZIP2", ChecksumKind::Crc,
     Model(32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF)},
    {"CRC-32/MPEG-2", ChecksumKind::Crc, kMpeg2},
    {"CRC-32/ISCSI", ChecksumKind::Crc, Model(32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF)},
    {"CRC-32/JAMCRC", ChecksumKind::Crc, Model(32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0)},
    {"CRC-64/XZ", ChecksumKind::Crc,
     Model(64, 0x42F0E1EBA9EA3693, ~std::uint64_t{0}, true, true, ~std::uint64_t{0})},
    {"CRC-64/ECMA-182", ChecksumKind::Crc, Model(64, 0x42F0E1EBA9EA3693, 0, false, false, 0)},
    {"CRC-32/STM32", ChecksumKind::Crc32Stm32, kMpeg2},
    {"ADLER-32", ChecksumKind::Adler32, {}},
    {"8-8SUM", ChecksumKind::Sum8_8, {}},
    {"8-16SUM", ChecksumKind::Sum8_16, {}},
    {"16-16SUM", ChecksumKind::Sum16_16, {}},
}};

// libcrypto's own names; their lengths are the standards'.
constexpr std::array<ChecksumAlgorithm, 7> kDigests = {{
    {"SHA-1", ChecksumKind::Digest, {}, "SHA1", 160},
    {"SHA-224", ChecksumKind::Digest, {}, "SHA2-224", 224},
    {"SHA-256", ChecksumKind::Digest, {}, "SHA2-256", 256},
    {"SHA-384", ChecksumKind::Digest, {}, "SHA2-384", 384},
    {"SHA-512", ChecksumKind::Digest, {}, "SHA2-512", 512},
    {"SHA3-256", ChecksumKind::Digest, {}, "SHA3-256", 256},
    {"MD5", ChecksumKind::Digest, {}, "MD5", 128},
}};

// Each name on the right must spell a table entry, since the lookup follows an alias once and then
// searches the tables.
constexpr std::array<ChecksumAlias, 4> kAliases = {{
    {"CRC-16/CCITT-FALSE", "CRC-16/IBM-3740"},
    {"X-25", "CRC-16/IBM-SDLC"},
    {"CRC-32", "CRC-32/ISO-HDLC"},
    {"CRC-32C", "CRC-32/ISCSI"},
}};

} // namespace

std::span<const ChecksumAlgorithm> ChecksumAlgorithms() {
    return kAlgorithms;
}

std::span<const ChecksumAlias> ChecksumAliases() {
    return kAliases;
}

std::span<const ChecksumAlgorithm> DigestAlgorithms() {
    return kDigests;
}

bool IsDigest(const ChecksumAlgorithm& algorithm) {
    return algorithm.kind == ChecksumKind::Digest;
}

// A name that is no alias passes the first loop unchanged. "crc-32" matches an alias, becomes
// CRC-32/ISO-HDLC and is found as that, so the result carries the catalogue name, not the one
// asked for.
std::optional<ChecksumAlgorithm> FindChecksumAlgorithm(std::string_view name) {
    for (const ChecksumAlias& a : kAliases) {
        if (EqualsIgnoringCase(name, a.alias)) {
            name = a.name;
            break;
        }
    }
    for (const auto& list : {ChecksumAlgorithms(), DigestAlgorithms()}) {
        for (const ChecksumAlgorithm& algorithm : list) {
            if (EqualsIgnoringCase(name, algorithm.name)) {
                return algorithm;
            }
        }
    }
    return std::nullopt;
}

ChecksumAlgorithm CustomChecksum(const CrcModel& model) {
    // This fixed name is what makes a store log the model's parameters, so no table entry may use
    // it.
    return ChecksumAlgorithm{kCustomChecksumName, ChecksumKind::Crc, model};
}

// For a number, the hex digits and the stored bytes both follow from this width: 16 bits give 4
// digits and 2 bytes.
int ChecksumWidth(const ChecksumAlgorithm& algorithm) {
    switch (algorithm.kind) {
    case ChecksumKind::Crc:
    case ChecksumKind::Crc32Stm32:
        return algorithm.crc.width;
    case ChecksumKind::Adler32:
        return 32;
    case ChecksumKind::Sum8_8:
        return 8;
    case ChecksumKind::Sum8_16:
    case ChecksumKind::Sum16_16:
        return 16;
    case ChecksumKind::Digest:
        return algorithm.digestWidth;
    }
    return 0;
}

} // namespace quillon
