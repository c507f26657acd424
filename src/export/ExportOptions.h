#pragma once

#include "entry/Choices.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The choices of an export beyond what File Save offers. Each choice has one
// name (what the batch tool takes, the dialog lists and the settings store
// keeps); a text names a choice when it equals the name without regard to
// letter case.

// Which base records an Intel HEX export uses: only 04 (linear) or only 02
// (segment, for data below 00100000).
enum class HexAddressing { Linear, Segment };
inline constexpr std::array<HexAddressing, 2> kHexAddressings = {HexAddressing::Linear,
                                                                 HexAddressing::Segment};
const char* HexAddressingName(HexAddressing addressing); // "linear", "segment"
std::optional<HexAddressing> ParseHexAddressing(std::string_view text);

// The one data record type of an S-record export; Auto takes the smallest
// whose address field holds the last address written.
enum class SRecordType { Auto, S1, S2, S3 };
inline constexpr std::array<SRecordType, 4> kSRecordTypes = {SRecordType::Auto, SRecordType::S1,
                                                             SRecordType::S2, SRecordType::S3};
const char* SRecordTypeName(SRecordType type); // "auto", "S1", "S2", "S3"
std::optional<SRecordType> ParseSRecordType(std::string_view text);

enum class LineEnd { CrLf, Lf };
inline constexpr std::array<LineEnd, 2> kLineEnds = {LineEnd::CrLf, LineEnd::Lf};
const char* LineEndName(LineEnd end); // "CRLF", "LF"
std::optional<LineEnd> ParseLineEnd(std::string_view text);

// The values the lane and swap choices take.
inline constexpr std::array<int, 3> kLaneCounts = {2, 4, 8};
inline constexpr std::array<int, 3> kLaneWidths = {1, 2, 4};
inline constexpr std::array<int, 3> kSwapWidths = {2, 4, 8};

inline constexpr std::int64_t kDefaultExportRecordLength = 0x10;

// The formats an export writes beyond File Save's three, for boot loaders,
// programmers and firmware that carries firmware. UF2, DFU and TI-TXT carry
// their addresses and so hold only the written bytes.
enum class ExportFormat { Uf2, DfuSe, TiTxt, CArray };
inline constexpr std::array<ExportFormat, 4> kExportFormats = {
    ExportFormat::Uf2, ExportFormat::DfuSe, ExportFormat::TiTxt, ExportFormat::CArray};
const char* ExportFormatName(ExportFormat format); // "UF2", "DFU", "TI-TXT", "C"
std::optional<ExportFormat> ParseExportFormat(std::string_view text);
// Whether the format holds only the written bytes, whatever the choice.
bool WritesOnlyWritten(ExportFormat format);

// The format an export's name says by its extension (.uf2, .dfu, .c, in any
// case); nothing for any other name (TI-TXT's .txt says nothing).
std::optional<ExportFormat> ExportFormatByExtension(std::string_view path);

// The DfuSe file's defaults, as ST's tools write them.
inline constexpr std::uint16_t kDefaultDfuVendor = 0x0483;
inline constexpr std::uint16_t kDefaultDfuProduct = 0xDF11;
inline constexpr std::uint16_t kDefaultDfuDevice = 0x0000;

// Whether text can name the C objects: a C identifier and no keyword (nor
// a name <stdint.h> defines).
bool IsCSymbol(std::string_view text);
// The C objects' name for the file at path: its base name without the
// extension, with every character but letters, digits and _ made _, and _
// before a leading digit.
std::string CSymbolFor(std::string_view path);

struct ExportOptions {
    ObjectFormat format = ObjectFormat::IntelHex;
    // The range of the image to export, inside it, first <= last.
    std::int64_t first = 0;
    std::int64_t last = 0;
    // Only the bytes loads and fills wrote: no record spans an unwritten byte;
    // BIN writes one file per written range.
    bool writtenOnly = false;
    std::int64_t recordLength = kDefaultExportRecordLength; // data bytes per record
    HexAddressing hexAddressing = HexAddressing::Linear;
    SRecordType sRecordType = SRecordType::Auto;
    std::optional<std::string> header; // an S0 record with this text
    bool count = false;                // an S5 or S6 record
    // HEX: a 05 (linear) or 03 (segment) record; S: the end record's address
    // (0 when absent).
    std::optional<std::int64_t> start;
    LineEnd lineEnd = LineEnd::CrLf;
    // The address the range's first byte gets in the file (its own when absent).
    std::optional<std::int64_t> to;
    int lanes = 1;     // 1, or a ROM set of 2, 4 or 8 files
    int laneWidth = 1; // bytes per group of a lane
    int swap = 1;      // 1, or the word whose bytes are reversed first
    bool verify = false;

    // When set, the file is written in this format and format is not used.
    std::optional<ExportFormat> writeAs;
    std::optional<std::uint32_t> family; // UF2: the family ID every block carries
    // DfuSe: the suffix's device, product and vendor, the target's
    // alternate setting and name.
    std::uint16_t dfuVendor = kDefaultDfuVendor;
    std::uint16_t dfuProduct = kDefaultDfuProduct;
    std::uint16_t dfuDevice = kDefaultDfuDevice;
    int dfuAlt = 0;
    std::optional<std::string> dfuTargetName;
    std::string symbol; // C: the objects' name; empty: from the file's name
};

} // namespace quillon
