#include "formats/IntelHexReader.h"

#include "formats/HexPairs.h"
#include "formats/RecordChecksum.h"
#include "formats/RecordLines.h"

#include <string>

namespace quillon {

namespace {

// Offsets within a line, counted from 0 (the record mark).
constexpr int kCountAt = 1;
constexpr int kAddressAt = 3;
constexpr int kTypeAt = 7;
constexpr int kDataAt = 9;
constexpr int kRecordOverhead = 11; // mark, count, address, type, checksum

enum class RecordType { Data, ExtendedSegment, ExtendedLinear, Skipped };

RecordType TypeOf(char hi, char lo) {
    if (hi != '0') {
        return RecordType::Skipped;
    }
    switch (lo) {
    case '0':
        return RecordType::Data;
    case '2':
        return RecordType::ExtendedSegment;
    case '4':
        return RecordType::ExtendedLinear;
    default:
        // 01 (end of file), 03 and 05 (start addresses) and unknown types:
        // reading goes on, so records after an end-of-file record still load.
        return RecordType::Skipped;
    }
}

class HexReader {
  public:
    explicit HexReader(LoadContext& c) : c_(c) {}

    // False when the load must stop.
    bool Record(std::string_view line) {
        const int n = static_cast<int>(line.size());
        const char* s = line.data();
        if (n < kCountAt + 2) {
            return Fail(n == 0 ? "blank line" : "line too short");
        }
        const int ll = HexPair(s + kCountAt);
        if (ll < 0) {
            return Fail(NotHexDetail(kCountAt + 1));
        }
        if (n - kRecordOverhead != 2 * ll) {
            return Fail("line is " + std::to_string(n) + " characters, its count needs " +
                        std::to_string(kRecordOverhead + 2 * ll));
        }
        switch (TypeOf(s[kTypeAt], s[kTypeAt + 1])) {
        case RecordType::Skipped:
            return true;
        case RecordType::ExtendedSegment:
            return ExtendedAddress(s, n, 16);
        case RecordType::ExtendedLinear:
            return ExtendedAddress(s, n, 65536);
        case RecordType::Data:
            return Data(s, ll);
        }
        return true;
    }

  private:
    bool Fail(std::string detail) {
        c_.Fail(MessageKind::FormatError, std::move(detail), false);
        return false;
    }

    bool SumFail(unsigned expected, unsigned found) {
        c_.Fail(MessageKind::SumError,
                "expected " + HexByteText(expected) + ", found " + HexByteText(found), false);
        return false;
    }

    // 02 and 04 records replace the base rather than add to it: the two kinds
    // never combine. The checksum always covers six bytes, the length a
    // well-formed record of either kind has.
    bool ExtendedAddress(const char* s, int n, std::int64_t scale) {
        constexpr int kPairs = 6;
        if (n < kDataAt + 4) {
            return Fail("extended address record too short");
        }
        std::uint8_t bytes[kPairs];
        int bad = 0;
        const std::int64_t sum = DecodePairs(s + kCountAt, kPairs, bytes, bad);
        if (sum < 0) {
            return Fail(NotHexDetail(kCountAt + 1 + 2 * bad));
        }
        const int expectedAt = n - 2;
        const int found = HexPair(s + expectedAt);
        if (found < 0) {
            return Fail(NotHexDetail(expectedAt + 1));
        }
        base_ = (std::int64_t{bytes[4]} * 256 + bytes[5]) * scale;
        const unsigned expected = IntelHexChecksumOfSum(static_cast<std::uint32_t>(sum));
        if (expected != static_cast<unsigned>(found)) {
            return SumFail(expected, static_cast<unsigned>(found));
        }
        return true;
    }

    bool Data(const char* s, int ll) {
        const std::int64_t offset16 = HexField(s + kAddressAt, 4);
        if (offset16 < 0) {
            return Fail(NotHexDetail(kAddressAt + 1));
        }
        const std::int64_t addr = base_ + offset16 + c_.state.LoadOffset;
        const Placement p = PlaceInWindow(addr, addr + ll - 1, c_.windowFirst, c_.windowLast);
        if (p.outside) {
            return true; // records outside the window cost only their length test
        }
        // The count, the address and the type are good by now; the data and
        // the checksum are decoded apart from them, so that the data lands at
        // the start of its buffer (see DecodePairs).
        std::uint8_t data[256];
        int bad = 0;
        const std::int64_t dataSum = DecodePairs(s + kDataAt, ll, data, bad);
        if (dataSum < 0) {
            return Fail(NotHexDetail(kDataAt + 1 + 2 * bad));
        }
        const int checksumAt = kDataAt + 2 * ll;
        const int found = HexPair(s + checksumAt);
        if (found < 0) {
            return Fail(NotHexDetail(checksumAt + 1));
        }
        if (p.end >= p.start) {
            c_.Place(p.start, data + p.skip, static_cast<std::size_t>(p.end - p.start + 1));
        }
        // The type byte of a data record is 00.
        const auto sum =
            static_cast<std::uint32_t>(ll + (offset16 >> 8) + (offset16 & 0xFF) + dataSum);
        const unsigned expected = IntelHexChecksumOfSum(sum);
        if (expected != static_cast<unsigned>(found)) {
            return SumFail(expected, static_cast<unsigned>(found));
        }
        return true;
    }

    LoadContext& c_;
    std::int64_t base_ = 0;
};

} // namespace

void ReadIntelHex(LoadContext& context, LineReader& lines) {
    HexReader reader(context);
    ForEachRecordLine(context, lines, [&](std::string_view line) { return reader.Record(line); });
}

} // namespace quillon
