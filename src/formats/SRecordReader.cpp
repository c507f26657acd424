#include "formats/SRecordReader.h"

#include <cstring>
#include <string>

#include "formats/HexPairs.h"
#include "formats/RecordChecksum.h"

namespace quillon {

namespace {

constexpr int kCountAt = 2; // offsets from 0
constexpr int kAddressAt = 4;
constexpr char kEndOfText = '\x1A';

std::string NotHexDetail(int column) {
    return "not a hexadecimal digit at column " + std::to_string(column);
}

} // namespace

void PlaceSRecord(LoadContext& c, int kind, std::string_view line) {
    const int n = static_cast<int>(line.size());
    const char* s = line.data();
    const int addressDigits = 2 * kind + 2;
    if (n < kAddressAt + addressDigits) {
        c.FormatError("record too short");
        return;
    }
    const int cc = HexPair(s + kCountAt);
    if (cc < 0) {
        c.FormatError(NotHexDetail(kCountAt + 1));
        return;
    }
    const std::int64_t field = HexField(s + kAddressAt, addressDigits);
    if (field < 0) {
        c.FormatError(NotHexDetail(kAddressAt + 1));
        return;
    }
    const std::int64_t addr = field + c.state.LoadOffset;
    const std::int64_t lastDataAddr = addr + cc - kind - 3;
    const Placement p = PlaceInWindow(addr, lastDataAddr, c.windowFirst, c.windowLast);
    // The length test applies to records outside the window as well.
    if (n != 2 * cc + 4) {
        c.FormatError("line is " + std::to_string(n) + " characters, its count needs " +
                      std::to_string(2 * cc + 4));
        return;
    }
    if (p.outside) {
        return;
    }
    // count, address and data, then the checksum
    std::uint8_t bytes[256];
    int bad = 0;
    const std::int64_t sum = DecodePairs(s + kCountAt, cc + 1, bytes, bad);
    if (sum < 0) {
        c.FormatError(NotHexDetail(kCountAt + 1 + 2 * bad));
        return;
    }
    const std::uint8_t* data = bytes + 1 + (kind + 1);
    if (p.end >= p.start) {
        std::memcpy(c.state.Buffer.At(p.start), data + p.skip,
                    static_cast<std::size_t>(p.end - p.start + 1));
    }
    const unsigned found = bytes[cc];
    const unsigned expected = SRecordChecksumOfSum(static_cast<std::uint32_t>(sum - found));
    if (expected != found) {
        c.SumError(expected, found);
    }
}

void ReadSRecords(LoadContext& context, LineReader& lines) {
    std::string_view line;
    for (;;) {
        const LineReader::Status status = lines.Next(line);
        context.line = lines.lineNumber();
        if (status == LineReader::Status::End) {
            return;
        }
        if (status == LineReader::Status::Error) {
            context.Fail(MessageKind::ReadError, std::strerror(lines.errorNumber()));
            return;
        }
        if (!line.empty() && line.front() == kEndOfText) {
            return;
        }
        const char mark = line.size() >= 2 ? line[0] : '\0';
        const char type = line.size() >= 2 ? line[1] : '\0';
        if (mark != 'S' && mark != 's') {
            context.FormatError(line.empty() ? "blank line" : "not an S-record");
            return;
        }
        switch (type) {
        case '0': // header
        case '5': // 16-bit record count
        case '6': // 24-bit record count, written once a file passes 65535 records
        case '7': // start addresses / termination
        case '8':
        case '9':
            continue;
        case '1':
        case '2':
        case '3':
            PlaceSRecord(context, type - '0', line);
            if (context.failed) {
                return;
            }
            continue;
        default:
            context.FormatError(std::string("unknown record type S") + type);
            return;
        }
    }
}

} // namespace quillon
