/*
 * Turns export choices into their names and back, reads a format from a file's extension, and
 * makes and checks names for C objects. Each parser hands its name function and the list of values
 * to ParseChoice, so both directions share one spelling. CSymbolFor derives a name from a path and
 * puts it to IsCSymbol, which also judges names given by the user of an export.
 */
#include "export/ExportOptions.h"

#include "entry/ParseChoice.h"

#include <algorithm>
#include <array>
#include <regex>

namespace quillon {

// A value outside the enumerators gives an empty string rather than null, so the result can be
// compared or joined without a check. The other name functions do the same.
const char* HexAddressingName(HexAddressing addressing) {
    switch (addressing) {
    case HexAddressing::Linear:
        return "linear";
    case HexAddressing::Segment:
        return "segment";
    }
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

// These names differ from the enumerators: DfuSe is "DFU" and CArray is "C". The parser therefore
// takes "dfu" but not "dfuse".
const char* ExportFormatName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Uf2:
        return "UF2";
    case ExportFormat::DfuSe:
        return "DFU";
    case ExportFormat::TiTxt:
        return "TI-TXT";
    case ExportFormat::CArray:
        return "C";
    }
    return "";
}

std::optional<ExportFormat> ParseExportFormat(std::string_view text) {
    return ParseChoice(kExportFormats, &ExportFormatName, text);
}

std::optional<ExportFormat> ExportFormatByExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place, as in ".uf2", makes a hidden file's name and not an extension.
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    if (EqualsIgnoringCase(extension, "uf2")) {
        return ExportFormat::Uf2;
    }
    if (EqualsIgnoringCase(extension, "dfu")) {
        return ExportFormat::DfuSe;
    }
    if (EqualsIgnoringCase(extension, "c")) {
        return ExportFormat::CArray;
    }
    return std::nullopt;
}

bool WritesOnlyWritten(ExportFormat format) {
    // For a C array the writtenOnly option decides; the other formats override it.
    return format != ExportFormat::CArray;
}

namespace {

// C99 and C11's keywords, and the types the file itself takes from <stdint.h>.
constexpr std::array<std::string_view, 46> kReserved = {
    "auto",       "break",     "case",           "char",
    "const",      "continue",  "default",        "do",
    "double",     "else",      "enum",           "extern",
    "float",      "for",       "goto",           "if",
    "inline",     "int",       "long",           "register",
    "restrict",   "return",    "short",          "signed",
    "sizeof",     "static",    "struct",         "switch",
    "typedef",    "union",     "unsigned",       "void",
    "volatile",   "while",     "_Bool",          "_Complex",
    "_Imaginary", "_Alignas",  "_Alignof",       "_Atomic",
    "_Generic",   "_Noreturn", "_Static_assert", "_Thread_local",
    "uint8_t",    "uint32_t"};

// The names <stdint.h> declares: its types and its macros. The file
// includes it, so an object of such a name does not compile.
bool StdintName(std::string_view text) {
    // Static, so the expressions are built once, at the first call. Digits of every count match,
    // so int7_t is refused as well as int8_t and uint_least16_t.
    static const std::regex kTypes("u?int(ptr|max|(_least|_fast)?[0-9]+)_t");
    static const std::regex kMacros("U?INT(PTR|MAX|(_LEAST|_FAST)?[0-9]+)_(MIN|MAX|C)|"
                                    "(PTRDIFF|SIG_ATOMIC|WCHAR|WINT)_(MIN|MAX)|SIZE_MAX");
    return std::regex_match(text.begin(), text.end(), kTypes) ||
           std::regex_match(text.begin(), text.end(), kMacros);
}

// Plain comparisons keep the answer independent of the locale, and a byte above 7F is no letter.
bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool IsCSymbol(std::string_view text) {
    if (text.empty() || !Letter(text.front())) {
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return Letter(c) || Digit(c); })) {
        return false;
    }
    // main as an object is an error under -Wall (and no program links it).
    return std::find(kReserved.begin(), kReserved.end(), text) == kReserved.end() &&
           text != "main" && !StdintName(text);
}

std::string CSymbolFor(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // "fw.v2.bin" is cut to "fw.v2" and becomes fw_v2; ".hex" is kept whole and becomes _hex.
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    std::string out;
    // Works byte by byte, so a letter of two UTF-8 bytes gives two underscores.
    for (const char c : name) {
        out += Letter(c) || Digit(c) ? c : '_';
    }
    // The name is empty for an empty path and for one that ends in a slash.
    if (out.empty()) {
        return "image";
    }
    if (Digit(out.front())) {
        out.insert(out.begin(), '_');
    }
    // Only a reserved word, main or a <stdint.h> name can still fail here. The added underscore
    // takes it out of all three groups, so the result passes IsCSymbol.
    if (!IsCSymbol(out)) {
        out += '_'; // a keyword: "int.c" names int_
    }
    return out;
}

} // namespace quillon
