#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

// UF2 and DfuSe files built in the tests from the formats' published
// definitions, apart from the program's own codecs.

struct Uf2TestBlock {
    std::uint32_t target = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t flags = 0;
    std::uint32_t family = 0; // the word at 28: family ID or file size
};

// 512 bytes a block: magics 0A324655 9E5D5157, flags, target address,
// payload size, block number, block count, family, 476 data bytes (the
// payload, then 00), end magic 0AB16F30; all little-endian.
std::string Uf2File(const std::vector<Uf2TestBlock>& blocks);

struct DfuTestElement {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};
struct DfuTestTarget {
    int alt = 0;
    std::optional<std::string> name;
    std::vector<DfuTestElement> elements;
};

// "DfuSe" prefix, targets, elements, then the DFU suffix with its CRC.
std::string DfuSeFile(const std::vector<DfuTestTarget>& targets, std::uint16_t vid = 0x0483,
                      std::uint16_t pid = 0xDF11, std::uint16_t bcd = 0);
// payload followed by a DFU suffix (no DfuSe prefix): a plain DFU file.
std::string DfuSuffixed(std::string payload, std::uint16_t vid = 0x0483,
                        std::uint16_t pid = 0xDF11, std::uint16_t bcd = 0,
                        std::uint16_t dfuVersion = 0x0100);

// zlib's CRC-32 without the final inversion, bit by bit.
std::uint32_t DfuSuffixCrc(std::string_view bytes);

// Writes v little-endian into out at the end.
void PutLe(std::string& out, std::uint64_t v, int bytes);

// dfu-suffix (package dfu-util), which checks a DFU suffix.
bool HaveDfuSuffix();

} // namespace quillon::test
