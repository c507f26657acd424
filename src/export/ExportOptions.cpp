/*
 * Gives the export choices their names and finds the choice a text names, through the same
 * ParseChoice as the dialog choices.
 */
#include "export/ExportOptions.h"

#include "entry/ParseChoice.h"

namespace quillon {

const char* HexAddressingName(HexAddressing addressing) {
    switch (addressing) {
    case HexAddressing::Linear:
        return "linear";
    case HexAddressing::Segment:
        return "segment";
    }
    // Only a value that is no enumerator gets here. A new enumerator needs a case above and an
    // entry in kHexAddressings, or its name cannot be parsed.
    return "";
}

std::optional<HexAddressing> ParseHexAddressing(std::string_view text) {
    return ParseChoice(kHexAddressings, &HexAddressingName, text);
}

const char* SRecordTypeName(SRecordType type) {
    switch (type) {
    case SRecordType::Auto:
        return "auto";
    case SRecordType::S1:
        return "S1";
    case SRecordType::S2:
        return "S2";
    case SRecordType::S3:
        return "S3";
    }
    return "";
}

std::optional<SRecordType> ParseSRecordType(std::string_view text) {
    // "auto" parses like the other names, so an empty result means an unknown text, not the
    // automatic choice.
    return ParseChoice(kSRecordTypes, &SRecordTypeName, text);
}

const char* LineEndName(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return "CRLF";
    case LineEnd::Lf:
        return "LF";
    }
    return "";
}

std::optional<LineEnd> ParseLineEnd(std::string_view text) {
    return ParseChoice(kLineEnds, &LineEndName, text);
}

} // namespace quillon
