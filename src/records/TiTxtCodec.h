#pragma once

#include "records/HexPairs.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon::titxt {

// TI-TXT: "@ADDR" lines, lines of hex bytes separated by spaces or tabs, and
// "q" at the end. Lines are classified one at a time; what depends on the
// lines before (data before the first address, text after the end) is the
// reader's to judge.
enum class LineKind { Blank, Address, Data, End };

enum class DefectKind {
    None,
    AddressEmpty,     // "@" without digits
    AddressNotHex,    // a character of the address is not a hex digit
    AddressTooLarge,  // more than 32 bits
    NotTwoDigits,     // a digit group that is not two hex digits
    TextAfterEndMark, // "q" followed by more on its line
};

struct Defect {
    DefectKind kind = DefectKind::None;
    int column = 0;         // 1-based, where the fault starts
    std::string_view group; // NotTwoDigits: the group
    explicit operator bool() const { return kind != DefectKind::None; }
};

struct Line {
    LineKind kind = LineKind::Blank;
    std::uint32_t address = 0; // Address
    std::int64_t count = 0;    // Data: its bytes
    Defect defect;
};

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Checks a data line from p on and counts its bytes.
inline std::int64_t CheckData(const char* begin, const char* end, Defect& defect) {
    std::int64_t count = 0;
    const char* p = begin;
    while (p < end) {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        // The common case: two digits, then a blank or the end.
        if (end - p >= 2 && HexPair(p) >= 0 && (end - p == 2 || IsBlank(p[2]))) {
            ++count;
            p += 2;
            continue;
        }
        const char* q = p;
        while (q < end && !IsBlank(*q)) {
            ++q;
        }
        defect = {DefectKind::NotTwoDigits, static_cast<int>(p - begin) + 1,
                  std::string_view(p, static_cast<std::size_t>(q - p))};
        return -1;
    }
    return count;
}

inline Line Classify(std::string_view text) {
    Line out;
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* const begin = p;
    while (p < end && IsBlank(*p)) {
        ++p;
    }
    if (p == end) {
        return out;
    }
    if (*p == '@') {
        out.kind = LineKind::Address;
        const char* digits = ++p;
        std::uint64_t value = 0;
        while (p < end && !IsBlank(*p)) {
            const int d = kNibble[static_cast<unsigned char>(*p)];
            if (d < 0) {
                out.defect = {DefectKind::AddressNotHex, static_cast<int>(p - begin) + 1, {}};
                return out;
            }
            value = value << 4 | static_cast<std::uint64_t>(d);
            if (value > 0xFFFFFFFFU) {
                out.defect = {
                    DefectKind::AddressTooLarge, static_cast<int>(digits - begin) + 1, {}};
                return out;
            }
            ++p;
        }
        if (p == digits) {
            out.defect = {DefectKind::AddressEmpty, static_cast<int>(digits - begin), {}};
            return out;
        }
        while (p < end && IsBlank(*p)) {
            ++p;
        }
        if (p < end) {
            out.defect = {DefectKind::AddressNotHex, static_cast<int>(p - begin) + 1, {}};
            return out;
        }
        out.address = static_cast<std::uint32_t>(value);
        return out;
    }
    if (*p == 'q' || *p == 'Q') {
        out.kind = LineKind::End;
        const char* after = p + 1;
        while (after < end && IsBlank(*after)) {
            ++after;
        }
        if (after < end) {
            out.defect = {DefectKind::TextAfterEndMark, static_cast<int>(after - begin) + 1, {}};
        }
        return out;
    }
    out.kind = LineKind::Data;
    out.count = CheckData(begin, end, out.defect);
    return out;
}

// The line that writers (ours, srec_cat, the programmers' tools) write
// nearly always: 16 bytes, one space between them. Taken in one sweep
// without a branch a byte; any other line goes through Classify.
inline constexpr std::size_t kCommonLineBytes = 16;
inline constexpr std::size_t kCommonLineLength = 3 * kCommonLineBytes - 1;

// Decodes a line of exactly kCommonLineLength characters into out (16
// bytes); false when it is not of that shape (out is then garbage).
inline bool DecodeCommonLine(const char* p, std::uint8_t* out) {
    int bad = 0;
    for (std::size_t i = 0; i < kCommonLineBytes; ++i) {
        const int v = HexPair(p + 3 * i);
        bad |= v;
        out[i] = static_cast<std::uint8_t>(v);
    }
    for (std::size_t i = 0; i + 1 < kCommonLineBytes; ++i) {
        bad |= p[3 * i + 2] == ' ' ? 0 : -1;
    }
    return bad >= 0;
}

// The bytes of a data line that Classify found sound, into out.
inline void DecodeData(std::string_view text, std::uint8_t* out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (IsBlank(*p)) {
            ++p;
            continue;
        }
        *out++ = static_cast<std::uint8_t>(HexPair(p));
        p += 2;
    }
}

// The detail of a "Format Error" for a defect.
inline std::string DefectText(const Defect& d) {
    const std::string column = "column " + std::to_string(d.column) + ": ";
    switch (d.kind) {
    case DefectKind::AddressEmpty:
        return column + "an @ line without an address";
    case DefectKind::AddressNotHex:
        return column + "the @ line's address holds a character that is not a hex digit";
    case DefectKind::AddressTooLarge:
        return column + "the address of the @ line does not fit in 32 bits";
    case DefectKind::NotTwoDigits:
        return column + "\"" + std::string(d.group.substr(0, 16)) +
               (d.group.size() > 16 ? "..." : "") + "\" is not a byte of two hex digits";
    case DefectKind::TextAfterEndMark:
        return column + "text after the q that ends the file";
    case DefectKind::None:
        break;
    }
    return {};
}

} // namespace quillon::titxt
