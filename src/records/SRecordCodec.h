#pragma once

#include "records/HexEncode.h"
#include "records/HexPairs.h"
#include "records/RecordChecksum.h"
#include "records/RecordDefect.h"

#include <cstdint>
#include <string>
#include <string_view>

// One S-record line to its fields and back, touching nothing else: no file,
// no image, no message. As for Intel HEX, the data of a record is decoded in a step of
// its own, which the reader skips for records outside the load window.
namespace quillon::srec {

// Offsets within a line, counted from 0 (the S).
inline constexpr int kTypeAt = 1;
inline constexpr int kCountAt = 2;
inline constexpr int kAddressAt = 4;
inline constexpr int kMaxData = 255; // what a buffer for the data must hold

// What the first two characters make of a line: a data record of kind 1, 2
// or 3 (S1, S2, S3), a line to skip unread (S0 header, S5/S6 record counts,
// S7-S9 start addresses), or a defect.
struct LineType {
    LineDefect defect;
    int kind = 0; // 0: skip the line
};

inline LineType TypeOf(std::string_view line) {
    const char mark = line.size() >= 2 ? line[0] : '\0';
    const char type = line.size() >= 2 ? line[kTypeAt] : '\0';
    if (mark != 'S' && mark != 's') {
        return {LineDefect::Of(line.empty() ? DefectKind::BlankLine : DefectKind::NotAnSRecord)};
    }
    switch (type) {
    case '0': // header
    case '5': // 16-bit record count
    case '6': // 24-bit record count, written once a file passes 65535 records
    case '7': // start addresses / termination
    case '8':
    case '9':
        return {};
    case '1':
    case '2':
    case '3':
        return {{}, type - '0'};
    default:
        return {LineDefect::UnknownType(type)};
    }
}

struct Fields {
    int addressBytes = 0; // kind + 1
    int count = 0;        // CC: address, data and checksum bytes
    std::uint32_t address = 0;
    // CC - addressBytes - 1; -1 when the count leaves no room for the
    // checksum after the address (the last address byte is then read as it).
    int dataCount = 0;
    std::uint8_t checksum = 0; // as written
    std::uint8_t expected = 0; // as the other bytes call for it

    bool ChecksumHolds() const { return checksum == expected; }
};

// What is wrong with a record the reader skips (TypeOf gave kind 0): a
// count that does not match the line's length, or a wrong checksum. Empty
// when nothing is.
inline std::string SkippedDamage(std::string_view line) {
    const char* s = line.data();
    const int n = static_cast<int>(line.size());
    const std::string name = "the S" + std::string(1, line[kTypeAt]) + " record's ";
    const int cc = n >= kCountAt + 2 ? HexPair(s + kCountAt) : -1;
    if (cc < 0 || n != 2 * cc + 4) {
        return name + "count does not match its length";
    }
    std::uint8_t bytes[kMaxData + 1];
    int bad = 0;
    const std::int64_t total = DecodePairs(s + kCountAt, cc + 1, bytes, bad);
    if (total < 0 ||
        SRecordChecksumOfSum(static_cast<std::uint32_t>(total - bytes[cc])) != bytes[cc]) {
        return name + "checksum is wrong";
    }
    return {};
}

// A data record's count, address and length test. The address is decoded
// before the length is tested, so that a record outside the window is still
// length-tested against a known count.
inline LineDefect DecodeHead(int kind, std::string_view line, Fields& f) {
    const int n = static_cast<int>(line.size());
    const char* s = line.data();
    const int addressDigits = 2 * kind + 2;
    if (n < kAddressAt + addressDigits) {
        return LineDefect::Of(DefectKind::RecordTooShort);
    }
    const int cc = HexPair(s + kCountAt);
    if (cc < 0) {
        return LineDefect::NotHexAt(kCountAt + 1);
    }
    const std::int64_t address = HexField(s + kAddressAt, addressDigits);
    if (address < 0) {
        return LineDefect::NotHexAt(kAddressAt + 1);
    }
    if (n != 2 * cc + 4) {
        return LineDefect::Length(n, 2 * cc + 4);
    }
    f.addressBytes = kind + 1;
    f.count = cc;
    f.address = static_cast<std::uint32_t>(address);
    f.dataCount = cc - f.addressBytes - 1;
    return {};
}

// The data of a record whose head decoded, into data[0, dataCount), and its
// checksum. data must hold kMaxData bytes.
inline LineDefect DecodeData(std::string_view line, Fields& f, std::uint8_t* data) {
    const char* s = line.data();
    int bad = 0;
    std::uint32_t sum = 0;
    if (f.dataCount >= 0) {
        // The count and the address are good by now; the data and the
        // checksum are decoded apart, so that the data lands at the start of
        // its buffer (see DecodePairs).
        const int dataAt = kAddressAt + 2 * f.addressBytes;
        const std::int64_t dataSum = DecodePairs(s + dataAt, f.dataCount, data, bad);
        if (dataSum < 0) {
            return LineDefect::NotHexAt(dataAt + 1 + 2 * bad);
        }
        const int checksumAt = dataAt + 2 * f.dataCount;
        const int checksum = HexPair(s + checksumAt);
        if (checksum < 0) {
            return LineDefect::NotHexAt(checksumAt + 1);
        }
        sum = static_cast<std::uint32_t>(f.count + dataSum);
        for (int i = 0; i < f.addressBytes; ++i) {
            sum += (f.address >> (8 * i)) & 0xFF;
        }
        f.checksum = static_cast<std::uint8_t>(checksum);
    } else {
        // No data, and the last two characters, read as the checksum, are
        // part of the address.
        const std::int64_t total = DecodePairs(s + kCountAt, f.count + 1, data, bad);
        if (total < 0) {
            return LineDefect::NotHexAt(kCountAt + 1 + 2 * bad);
        }
        f.checksum = data[f.count];
        sum = static_cast<std::uint32_t>(total - f.checksum);
    }
    f.expected = SRecordChecksumOfSum(sum);
    return {};
}

// A whole line, as a reader that places every record decodes it. kind is 0
// for a line that is skipped.
inline LineDefect DecodeLine(std::string_view line, int& kind, Fields& f, std::uint8_t* data) {
    const LineType t = TypeOf(line);
    kind = t.kind;
    if (t.defect || t.kind == 0) {
        return t.defect;
    }
    if (const LineDefect d = DecodeHead(t.kind, line, f)) {
        return d;
    }
    return DecodeData(line, f, data);
}

// Writes the data record of count bytes at address with addressBytes (2, 3 or
// 4: S1, S2, S3) address bytes, without its line end; addressBytes + count + 1
// must fit the count field. Returns the end of what it wrote: at most
// 2 * count + 12 characters.
inline char* EncodeRecord(char* out, int addressBytes, std::uint32_t address,
                          const std::uint8_t* data, std::size_t count) {
    const auto cc = static_cast<std::uint8_t>(static_cast<std::size_t>(addressBytes) + count + 1);
    *out++ = 'S';
    *out++ = static_cast<char>('0' + addressBytes - 1);
    std::uint32_t sum = cc;
    out = PutHexByte(out, cc);
    out = PutHexBigEndian(out, address, addressBytes, sum);
    out = PutHexBytes(out, data, count, sum);
    return PutHexByte(out, SRecordChecksumOfSum(sum));
}

// Writes a record of any type (the header S0, the counts S5 and S6, the
// ends S7 to S9 as well as data), with addressBytes address bytes; the same
// bounds as EncodeRecord.
inline char* EncodeTypedRecord(char* out, char type, int addressBytes, std::uint32_t address,
                               const std::uint8_t* data, std::size_t count) {
    const auto cc = static_cast<std::uint8_t>(static_cast<std::size_t>(addressBytes) + count + 1);
    *out++ = 'S';
    *out++ = type;
    std::uint32_t sum = cc;
    out = PutHexByte(out, cc);
    out = PutHexBigEndian(out, address, addressBytes, sum);
    out = PutHexBytes(out, data, count, sum);
    return PutHexByte(out, SRecordChecksumOfSum(sum));
}

} // namespace quillon::srec
