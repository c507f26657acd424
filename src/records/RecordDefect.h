#pragma once

#include <string>

namespace quillon {

// Why a record codec refused a line. The readers turn a defect into a
// "Format Error" whose detail says what and where (DefectDetail).
enum class DefectKind {
    None,
    BlankLine,
    LineTooShort,           // Intel HEX: no room for the count
    ExtendedRecordTooShort, // Intel HEX 02/04: no room for the base value
    RecordTooShort,         // S1-S3: no room for the address
    NotHex,                 // a field holds a character that is not a hex digit
    LengthDisagreesWithCount,
    NotAnSRecord, // the line does not start with S
    UnknownSRecordType,
};

struct LineDefect {
    DefectKind kind = DefectKind::None;
    int column = 0; // 1-based: the character at fault (NotHex, UnknownSRecordType)
    int length = 0; // LengthDisagreesWithCount: the line's length ...
    int needed = 0; // ... and the length its count calls for
    char found = 0; // UnknownSRecordType: the type character

    explicit operator bool() const { return kind != DefectKind::None; }

    static LineDefect Of(DefectKind kind) { return {kind}; }
    static LineDefect NotHexAt(int column) { return {DefectKind::NotHex, column}; }
    static LineDefect Length(int length, int needed) {
        return {DefectKind::LengthDisagreesWithCount, 0, length, needed};
    }
    static LineDefect UnknownType(char type) {
        return {DefectKind::UnknownSRecordType, 2, 0, 0, type};
    }
};

// The detail a "Format Error" shows for the defect.
std::string DefectDetail(const LineDefect& defect);

} // namespace quillon
