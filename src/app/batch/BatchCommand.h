#pragma once

#include "entry/FieldChecks.h"
#include "export/ExportOptions.h"
#include "load/ObjectFileLoader.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon::batch {

// Every choice (a format, a method, an algorithm, a byte order) is resolved
// when the command line is read, so that a misspelt one is a usage error before
// any step has written a file.
//
// The steps hold field texts as they would stand in the dialogs' fields: the command line
// accepts exactly what the fields' key filters let through (hex digits folded
// to upper case, at most as many characters as the field takes), so that every
// later check is the dialog's own, with its own message. Empty texts pass the
// parser on purpose: the dialogs have a message for an empty field.
// The file name that stands for standard input (--load, --compare) or
// standard output (--save, --ysm, --export).
inline constexpr std::string_view kStandardStream = "-";

struct LoadStep {
    std::string file;
    std::optional<RangeText> window; // the whole image when absent
    std::optional<std::string> offset;
    std::optional<LoadFormat> as;        // by name and content when absent
    std::optional<std::uint32_t> family; // --as UF2: only this family's blocks
    std::optional<int> alt;              // --as DFU: only this alternate setting's targets
};

// A second image loaded from file as --load loads it, compared with the
// current one; the image is not changed.
struct CompareStep {
    std::string file;
    std::optional<RangeText> window;
    std::optional<std::string> offset;
    std::optional<LoadFormat> as;
    std::optional<std::uint32_t> family;
    std::optional<int> alt;
    std::vector<RangeText> ignore;
};

struct FillStep {
    RangeText range;
    std::string data;
};

// Block Store's fields, for the unwritten bytes of the range only.
struct FillGapsStep : FillStep {};

// The written ranges, merged where they touch.
struct MapStep {};

struct SumStep {
    RangeText range;
};

struct SaveStep {
    std::string file;
    ObjectFormat format = ObjectFormat::Binary; // given, or what the name's extension says
    std::optional<RangeText> range;
    std::string recordLength = "10";
};

// A file every common reader reads alike, with the export's choices; the
// texts are checked when the step runs, against the image.
struct ExportStep {
    std::string file;
    ObjectFormat format = ObjectFormat::IntelHex; // given, or what the name's extension says
    std::optional<RangeText> range;               // the written span when absent
    bool writtenOnly = false;
    std::string recordLength = "10";
    HexAddressing hexAddressing = HexAddressing::Linear;
    SRecordType sRecordType = SRecordType::Auto;
    std::optional<std::string> header;
    bool count = false;
    std::optional<std::string> start; // address texts
    LineEnd lineEnd = LineEnd::CrLf;
    std::optional<std::string> to;
    int lanes = 1;
    int laneWidth = 1;
    int swap = 1;
    bool verify = false;
    // The formats beyond File Save's, and their choices, checked.
    std::optional<ExportFormat> writeAs; // in place of format when set
    std::optional<std::uint32_t> family;
    std::uint16_t vid = kDefaultDfuVendor;
    std::uint16_t pid = kDefaultDfuProduct;
    std::uint16_t bcd = kDefaultDfuDevice;
    int alt = 0;
    std::optional<std::string> targetName;
    std::string symbol;

    // The format's name as --format takes it.
    std::string FormatName() const {
        return writeAs ? ExportFormatName(*writeAs) : ObjectFormatName(format);
    }
};

struct YsmStep {
    std::string file;
    SumMethod method = SumMethod::Sum8_8;
    std::optional<RangeText> range;
};

// Clear Range: the range back to unwritten, every byte FF.
struct ClearStep {
    RangeText range;
};

struct DumpStep {
    std::string address;
};

// The algorithm is resolved when the command line is read: an unknown name
// or a CUSTOM parameter that does not fit is a usage error.
struct ChecksumStep {
    RangeText range;
    ChecksumAlgorithm algorithm;
    std::optional<std::string> store; // the address text, as its field would hold it
    ByteOrder order = ByteOrder::LittleEndian;
};

// The patches: the address as its field would hold it, the values read and
// checked by the command line; the image's checks come when they run.
struct PutStep {
    std::string address;
    std::vector<std::uint8_t> bytes;
};

struct PutNumberStep {
    std::string address;
    std::uint64_t value = 0;
    int width = 1; // in bytes
    ByteOrder order = ByteOrder::LittleEndian;
};

struct PutStringStep {
    std::string address;
    std::string text;
    bool nul = false;
};

struct FillPatternStep {
    RangeText range;
    std::vector<std::uint8_t> pattern;
};

using Step = std::variant<LoadStep, FillStep, SumStep, SaveStep, YsmStep, DumpStep, FillGapsStep,
                          MapStep, ChecksumStep, CompareStep, ExportStep, PutStep, PutNumberStep,
                          PutStringStep, FillPatternStep, ClearStep>;

struct Command {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::optional<RangeText> image; // 00000000-0007FFFF when absent
    bool strict = false;            // a warning fails the run as a failed step does
    // --json: standard output gets one report of the run (see BatchReport) and
    // nothing else.
    bool json = false;
    std::vector<Step> steps;
    // --print-command: after the last step, the command that makes the image again.
    bool printCommand = false;
};

// The step's option when its file is "-", and whether it writes standard
// output (else it reads standard input); option is null for any other step.
struct StepStream {
    const char* option = nullptr;
    bool writes = false;
};
StepStream StreamOf(const Step& step);

struct ParseResult {
    Command command;
    std::string error; // what is wrong with the command line, one line; empty when nothing
};

// args: the arguments after the program name.
ParseResult ParseCommandLine(std::span<const std::string_view> args);

// The text --help prints.
std::string_view UsageText();

// What follows a usage error's line.
inline constexpr std::string_view kTryHelp = "Try 'quillon-batch --help'.";

} // namespace quillon::batch
