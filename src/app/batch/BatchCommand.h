#pragma once

#include "entry/FieldChecks.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillon::batch {

// The steps hold field texts as they would stand in the dialogs' fields: the command line
// accepts exactly what the fields' key filters let through (hex digits folded
// to upper case, at most as many characters as the field takes), so that every
// later check is the dialog's own, with its own message. Empty texts pass the
// parser on purpose: the dialogs have a message for an empty field.
struct LoadStep {
    std::string file;
    std::optional<RangeText> window; // the whole image when absent
    std::optional<std::string> offset;
};

// A second image loaded from file as --load loads it, compared with the
// current one; the image is not changed.
struct CompareStep {
    std::string file;
    std::optional<RangeText> window;
    std::optional<std::string> offset;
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
    std::string format; // checked when the step runs, as the dialog checks it
    std::optional<RangeText> range;
    std::string recordLength = "10";
};

struct YsmStep {
    std::string file;
    std::string method;
    std::optional<RangeText> range;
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

using Step = std::variant<LoadStep, FillStep, SumStep, SaveStep, YsmStep, DumpStep, FillGapsStep,
                          MapStep, ChecksumStep, CompareStep>;

struct Command {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::optional<RangeText> image; // 00000000-0007FFFF when absent
    std::vector<Step> steps;
    // --print-command: after the last step, the command that makes the image again.
    bool printCommand = false;
};

struct ParseResult {
    Command command;
    std::string error; // what is wrong with the command line; empty when nothing
};

// args: the arguments after the program name.
ParseResult ParseCommandLine(std::span<const std::string_view> args);

// The text --help prints and a usage error ends with.
std::string_view UsageText();

} // namespace quillon::batch
