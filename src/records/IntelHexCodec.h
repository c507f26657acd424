#pragma once

#include "records/HexEncode.h"
#include "records/HexPairs.h"
#include "records/RecordChecksum.h"
#include "records/RecordDefect.h"

#include <cstdint>
#include <string>
#include <string_view>

// One Intel HEX line to its fields and back, touching nothing else: no file,
// no image, no message. Decoding comes in two steps so that the reader can
// leave the data of a record outside the load window undecoded: such a
// record costs only its length test.
namespace quillon::ihex {

// Offsets within a line, counted from 0 (the record mark).
inline constexpr int kCountAt = 1;
inline constexpr int kAddressAt = 3;
inline constexpr int kTypeAt = 7;
inline constexpr int kDataAt = 9;
inline constexpr int kRecordOverhead = 11; // mark, count, address, type, checksum
// An extended address record's checksum covers count, address, type and a
// two-byte value whatever its count says: the length a well-formed one has.
inline constexpr int kExtendedPairs = 6;
// The longest data a record carries, and what a buffer for it must hold.
inline constexpr int kMaxData = 255;

// The type bytes the writer emits.
inline constexpr std::uint8_t kTypeData = 0x00;
inline constexpr std::uint8_t kTypeSegmentAddress = 0x02;
inline constexpr std::uint8_t kTypeLinearAddress = 0x04;

enum class RecordType { Data, ExtendedSegment, ExtendedLinear, Skipped };

// The type field as text. 01 (end of file), 03 and 05 (start addresses) and
// unknown types are skipped unread, so records after an end-of-file record
// still load; the field is not tested for hex digits.
inline RecordType TypeOf(char hi, char lo) {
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
        return RecordType::Skipped;
    }
}

struct Fields {
    int count = 0; // LL
    RecordType type = RecordType::Skipped;
    std::uint16_t address = 0; // AAAA of a data record
    std::uint16_t value = 0;   // the segment (02) or the upper address (04)
    std::uint8_t checksum = 0; // CC as written
    std::uint8_t expected = 0; // CC as the other bytes call for it

    bool ChecksumHolds() const { return checksum == expected; }
};

// The count, the length test and the type; then what the type needs: the
// address of a data record, the whole of an extended address record. A data
// record's data and checksum are left to DecodeData.
inline LineDefect DecodeHead(std::string_view line, Fields& f) {
    const int n = static_cast<int>(line.size());
    const char* s = line.data();
    if (n < kCountAt + 2) {
        return LineDefect::Of(n == 0 ? DefectKind::BlankLine : DefectKind::LineTooShort);
    }
    const int ll = HexPair(s + kCountAt);
    if (ll < 0) {
        return LineDefect::NotHexAt(kCountAt + 1);
    }
    if (n - kRecordOverhead != 2 * ll) {
        return LineDefect::Length(n, kRecordOverhead + 2 * ll);
    }
    f.count = ll;
    f.type = TypeOf(s[kTypeAt], s[kTypeAt + 1]);
    switch (f.type) {
    case RecordType::Skipped:
        return {};
    case RecordType::Data: {
        const std::int64_t address = HexField(s + kAddressAt, 4);
        if (address < 0) {
            return LineDefect::NotHexAt(kAddressAt + 1);
        }
        f.address = static_cast<std::uint16_t>(address);
        return {};
    }
    case RecordType::ExtendedSegment:
    case RecordType::ExtendedLinear: {
        if (n < kDataAt + 4) {
            return LineDefect::Of(DefectKind::ExtendedRecordTooShort);
        }
        std::uint8_t bytes[kExtendedPairs];
        int bad = 0;
        const std::int64_t sum = DecodePairs(s + kCountAt, kExtendedPairs, bytes, bad);
        if (sum < 0) {
            return LineDefect::NotHexAt(kCountAt + 1 + 2 * bad);
        }
        const int checksumAt = n - 2;
        const int checksum = HexPair(s + checksumAt);
        if (checksum < 0) {
            return LineDefect::NotHexAt(checksumAt + 1);
        }
        f.value = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
        f.checksum = static_cast<std::uint8_t>(checksum);
        f.expected = IntelHexChecksumOfSum(static_cast<std::uint32_t>(sum));
        return {};
    }
    }
    return {};
}

// What is wrong with a record the reader takes without using its bytes
// (whose head decoded): an end record with data or a wrong checksum, a
// type no reader knows, an extended address record whose address field is
// not 0000. Empty when nothing is, and for 03 and 05.
inline std::string SkippedDamage(std::string_view line, const Fields& f) {
    const char* s = line.data();
    const int n = static_cast<int>(line.size());
    switch (f.type) {
    case RecordType::Data:
        return {};
    case RecordType::ExtendedSegment:
    case RecordType::ExtendedLinear:
        if (HexField(s + kAddressAt, 4) != 0) {
            return std::string("the ") + (f.type == RecordType::ExtendedSegment ? "02" : "04") +
                   " record's address field is not 0000";
        }
        return {};
    case RecordType::Skipped:
        break;
    }
    const std::string type(line.substr(kTypeAt, 2));
    if (type == "03" || type == "05") {
        return {};
    }
    if (type != "01") {
        return "record type " + type + " is unknown";
    }
    if (f.count != 0) {
        return "the end record holds data";
    }
    std::uint8_t bytes[kMaxData + 1]; // as DecodeData's buffer: the decoder may store ahead
    int bad = 0;
    const std::int64_t sum = DecodePairs(s + kCountAt, (n - kCountAt) / 2, bytes, bad);
    if (sum < 0 || sum % 256 != 0) {
        return "the end record's checksum is wrong";
    }
    return {};
}

// The data of a data record whose head decoded, into data[0, count), and its
// checksum. data must hold kMaxData bytes.
inline LineDefect DecodeData(std::string_view line, Fields& f, std::uint8_t* data) {
    const char* s = line.data();
    int bad = 0;
    const std::int64_t dataSum = DecodePairs(s + kDataAt, f.count, data, bad);
    if (dataSum < 0) {
        return LineDefect::NotHexAt(kDataAt + 1 + 2 * bad);
    }
    const int checksumAt = kDataAt + 2 * f.count;
    const int checksum = HexPair(s + checksumAt);
    if (checksum < 0) {
        return LineDefect::NotHexAt(checksumAt + 1);
    }
    f.checksum = static_cast<std::uint8_t>(checksum);
    // The type byte of a data record is 00.
    f.expected = IntelHexChecksumOfSum(
        static_cast<std::uint32_t>(f.count + (f.address >> 8) + (f.address & 0xFF) + dataSum));
    return {};
}

// A whole line, as a reader that places every record decodes it.
inline LineDefect DecodeLine(std::string_view line, Fields& f, std::uint8_t* data) {
    if (const LineDefect d = DecodeHead(line, f)) {
        return d;
    }
    return f.type == RecordType::Data ? DecodeData(line, f, data) : LineDefect{};
}

// Writes the record of count (at most kMaxData) bytes of the given type at
// address, without its line end, and returns the end of what it wrote: at
// most kRecordOverhead + 2 * count characters.
inline char* EncodeRecord(char* out, std::uint8_t type, std::uint16_t address,
                          const std::uint8_t* data, std::size_t count) {
    *out++ = ':';
    std::uint32_t sum = static_cast<std::uint32_t>(count) + type;
    out = PutHexByte(out, static_cast<std::uint8_t>(count));
    out = PutHexBigEndian(out, address, 2, sum);
    out = PutHexByte(out, type);
    out = PutHexBytes(out, data, count, sum);
    return PutHexByte(out, IntelHexChecksumOfSum(sum));
}

} // namespace quillon::ihex
