#include "formats/SRecordReader.h"

#include "formats/HexPairs.h"
#include "formats/RecordChecksum.h"
#include "formats/RecordLines.h"

#include <string>

namespace quillon {

namespace {

constexpr int kCountAt = 2; // offsets from 0
constexpr int kAddressAt = 4;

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
    const int addressBytes = kind + 1;
    const int dataCount = cc - addressBytes - 1;
    std::uint8_t bytes[256];
    int bad = 0;
    std::uint32_t sum = 0;
    unsigned found = 0;
    if (dataCount >= 0) {
        // The count and the address are good by now; the data and the
        // checksum are decoded apart, so that the data lands at the start of
        // its buffer (see DecodePairs).
        const int dataAt = kAddressAt + 2 * addressBytes;
        const std::int64_t dataSum = DecodePairs(s + dataAt, dataCount, bytes, bad);
        if (dataSum < 0) {
            c.FormatError(NotHexDetail(dataAt + 1 + 2 * bad));
            return;
        }
        const int checksumAt = dataAt + 2 * dataCount;
        const int checksum = HexPair(s + checksumAt);
        if (checksum < 0) {
            c.FormatError(NotHexDetail(checksumAt + 1));
            return;
        }
        sum = static_cast<std::uint32_t>(cc + dataSum);
        for (int i = 0; i < addressBytes; ++i) {
            sum += static_cast<std::uint32_t>((field >> (8 * i)) & 0xFF);
        }
        found = static_cast<unsigned>(checksum);
        if (p.end >= p.start) {
            c.Place(p.start, bytes + p.skip, static_cast<std::size_t>(p.end - p.start + 1));
        }
    } else {
        // A count too small for the address: no data, and the last two
        // characters, read as the checksum, are part of the address.
        const std::int64_t total = DecodePairs(s + kCountAt, cc + 1, bytes, bad);
        if (total < 0) {
            c.FormatError(NotHexDetail(kCountAt + 1 + 2 * bad));
            return;
        }
        found = bytes[cc];
        sum = static_cast<std::uint32_t>(total - found);
    }
    const unsigned expected = SRecordChecksumOfSum(sum);
    if (expected != found) {
        c.SumError(expected, found);
    }
}

void ReadSRecords(LoadContext& context, LineReader& lines) {
    ForEachRecordLine(context, lines, [&](std::string_view line) {
        const char mark = line.size() >= 2 ? line[0] : '\0';
        const char type = line.size() >= 2 ? line[1] : '\0';
        if (mark != 'S' && mark != 's') {
            context.FormatError(line.empty() ? "blank line" : "not an S-record");
            return false;
        }
        switch (type) {
        case '0': // header
        case '5': // 16-bit record count
        case '6': // 24-bit record count, written once a file passes 65535 records
        case '7': // start addresses / termination
        case '8':
        case '9':
            return true;
        case '1':
        case '2':
        case '3':
            PlaceSRecord(context, type - '0', line);
            return !context.failed;
        default:
            context.FormatError(std::string("unknown record type S") + type);
            return false;
        }
    });
}

} // namespace quillon
