#pragma once

#include "app/batch/BatchCommand.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon::batch {

// What an option's value is, and so how the command line checks it.
enum class ValueKind {
    None,    // a switch: no value
    File,    // a file name, any text
    Text,    // any text; its step checks it once all of the step's options are read
    Range,   // FIRST-LAST, addresses of 1 to 8 hex digits
    Address, // 1 to 8 hex digits
    Byte,    // 1 or 2 hex digits
    Length,  // a record length: 1 or 2 hex digits
    Offset,  // an optional sign and up to 8 hex digits
    Choice,  // one of choices, in any letter case
};

// How an option stands in its step's line of the usage.
enum class Shown {
    Optional,       // [--x VALUE]
    Required,       // --x VALUE
    Repeated,       // [--x VALUE]... (and it may be given more than once)
    WithPrevious,   // inside the previous option's brackets: [--a A --x VALUE]
    InsidePrevious, // bracketed inside the previous option's: [--a A [--x VALUE]]
    InNote,         // in the step's note line, not in its synopsis
};

struct OptionSpec {
    std::string_view name; // "--window"; empty for a step's own values
    ValueKind kind = ValueKind::None;
    // Choice: the names it takes, in the order its errors name them. Text: the
    // words the completion offers (checked by the step).
    std::vector<std::string> choices;
    std::string
        metavar;      // the value's name in the usage when not the kind's own or "A|B" of choices
    std::string need; // what "--x needs ..." names for Text when not its metavar
    std::string defaultValue;         // what the step takes when the option is absent
    std::vector<std::string> formats; // the step's formats it applies to; empty: all
    Shown shown = Shown::Optional;
    std::string_view help; // one line
};

// The values the command line gave one step, as read and checked: hex digits
// folded to upper case, a range as FIRST-LAST, a choice spelt as its table
// entry spells it.
struct StepValues {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string_view, std::string>> given; // in the order given

    bool Has(std::string_view option) const;
    std::optional<std::string> Find(std::string_view option) const;
};

struct StepSpec;
// Makes the step of the values read, with the checks that concern several of
// its options; on a usage error sets error and returns nothing.
using StepBuild = std::optional<Step> (*)(const StepSpec& row, const StepValues& values,
                                          std::string& error);

struct StepSpec {
    std::string_view name;
    std::vector<OptionSpec> operands; // the values right after the name, in order
    std::vector<OptionSpec> options;  // in the order the usage names them
    // A usage line under the synopsis; "{}" stands for the options shown InNote.
    std::string_view note;
    std::string_view help;
    StepBuild build = nullptr;

    const OptionSpec* Option(std::string_view option) const;
    // The option's value as given, else its default.
    std::string ValueOr(const StepValues& values, std::string_view option) const;
};

// An option that is no step: before the steps, or (anywhere) wherever a step
// may stand.
struct GlobalOption {
    std::string_view name;
    std::string_view shortName; // "-h"; empty when none
    ValueKind kind = ValueKind::None;
    Command::Action action = Command::Action::Run; // Help and Version stop the reading
    bool anywhere = false;
    void (*apply)(Command& command, const std::string& value) = nullptr;
    std::string_view help;
};

std::span<const StepSpec> BatchSteps();
std::span<const GlobalOption> GlobalOptions();

const StepSpec* FindStep(std::string_view name);
// By its long or short name.
const GlobalOption* FindGlobal(std::string_view name);
// Whether any step takes the option.
bool IsStepOption(std::string_view name);

// How the usage names a value of the kind: "FILE", "FIRST-LAST"; empty for
// None, Text and Choice.
std::string_view KindMetavar(ValueKind kind);
// How the usage names an option's value: its metavar, its choices as A|B, or
// its kind's name.
std::string Metavar(const OptionSpec& option);

} // namespace quillon::batch
