/*
 * Renders an image's bytes as hex text and as runs of addresses, and builds single Intel HEX and
 * S-record lines. The two fixture methods read state.Buffer; the line builders depend on their
 * arguments alone and work out length and checksum themselves, so a caller spells out just type,
 * address and data.
 */
#include "support/LoaderFixture.h"

#include "base/AddressText.h"

namespace quillon::test {

std::string LoaderFixture::Hex(std::int64_t address, std::int64_t count) const {
    std::string out;
    for (std::int64_t a = address; a < address + count; ++a) {
        out += HexDigits(*state.Buffer.At(a), 2);
    }
    return out;
}

// A byte of FF counts as unwritten, so 11 FF 22 from address 0 gives two runs, 0..0 and 2..2.
std::vector<std::pair<std::int64_t, std::int64_t>> LoaderFixture::WrittenRuns() const {
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    const BufferArea& b = state.Buffer;
    for (std::int64_t a = b.First; a <= b.Last; ++a) {
        if (*b.At(a) == 0xFF) {
            continue;
        }
        if (!runs.empty() && runs.back().second == a - 1) {
            runs.back().second = a;
        } else {
            runs.emplace_back(a, a);
        }
    }
    return runs;
}

namespace {
std::vector<unsigned> Bytes(std::string_view hex) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<unsigned>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}
} // namespace

std::string IntelHexLine(int type, unsigned address, std::string_view dataHex) {
    const auto data = Bytes(dataHex);
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) +
                   static_cast<unsigned>(type);
    for (unsigned b : data) {
        sum += b;
    }
    std::string line = ":";
    line += HexDigits(data.size(), 2);
    line += HexDigits(address, 4);
    line += HexDigits(static_cast<unsigned>(type), 2);
    line += dataHex;
    // The two's complement of the sum's low byte; the outer mask turns 0x100 into 00. Type 0 at
    // 0x0100 with data 0102 sums to 2 + 1 + 0 + 0 + 1 + 2 = 6 and ends in FA.
    line += HexDigits((0x100 - (sum & 0xFF)) & 0xFF, 2);
    return line;
}

std::string SRecordLine(int kind, std::uint32_t address, std::string_view dataHex) {
    const auto data = Bytes(dataHex);
    // Fits the data records: S1, S2 and S3 carry 2, 3 and 4 address bytes.
    const int addressBytes = kind + 1;
    const unsigned count =
        static_cast<unsigned>(data.size()) + static_cast<unsigned>(addressBytes) + 1;
    unsigned sum = count;
    for (int i = 0; i < addressBytes; ++i) {
        sum += (address >> (8 * i)) & 0xFF;
    }
    for (unsigned b : data) {
        sum += b;
    }
    std::string line = "S";
    line += std::to_string(kind);
    line += HexDigits(count, 2);
    line += HexDigits(address, 2 * addressBytes);
    line += dataHex;
    // One's complement here. S1 at 0x1000 with data AB has count 1 + 2 + 1 = 4 and sum 0xBF, which
    // gives S1041000AB40.
    line += HexDigits(0xFF - (sum & 0xFF), 2);
    return line;
}

} // namespace quillon::test
