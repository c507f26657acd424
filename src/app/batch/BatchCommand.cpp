#include "app/batch/BatchCommand.h"

#include "app/batch/BatchOptionTable.h"
#include "app/batch/BatchStepBuild.h"
#include "base/TextCompare.h"

#include <algorithm>
#include <type_traits>

namespace quillon::batch {

namespace {

// The field lengths the dialogs' key filters allow.
constexpr std::size_t kAddressChars = 8;
// A lone digit passes too, since these lengths are upper limits.
constexpr std::size_t kByteChars = 2;
constexpr std::size_t kOffsetChars = 9; // a sign and 8 digits

// What a field's key filter would have let through, folded as it folds:
// hex digits (and, for the offset, signs), at most maxChars of them.
std::optional<std::string> FilteredText(std::string_view text, std::size_t maxChars,
                                        bool signs = false) {
    std::string out;
    // WithoutHexPrefix writes the sign straight into out, so the digits appended below follow it:
    // the offset "-0x1f" gives "-" and "1f", and ends as "-1F".
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, signs, out);
    // The sign counts towards the limit and the 0x does not: "0x0007FFFF" has 8 characters here
    // and fits an address field.
    if (!digits || out.size() + digits->size() > maxChars) {
        return std::nullopt;
    }
    for (char c : *digits) {
        // Folded before the test, so the test needs only the capital letters and the result has
        // one spelling for either case.
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (signs && (c == '+' || c == '-'));
        if (!ok) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

// "A, B or C".
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " or " : ", ";
        }
        text += names[i];
    }
    return text;
}

// "--name=value" names the option before the sign; "--" tells an option
// from a value where an option is expected. Where a value is expected, the
// next argument is the value, whatever it looks like.
std::string_view OptionName(std::string_view arg) {
    // Without an = find gives npos and substr returns the whole argument. Arguments that do not
    // start with "--" are never cut, so a file name such as a=b.hex keeps its sign.
    if (arg.starts_with("--")) {
        return arg.substr(0, arg.find('='));
    }
    return arg;
}

// Steps, and the options that may stand where a step may.
bool StartsStep(std::string_view name) {
    const GlobalOption* global = FindGlobal(name);
    return FindStep(name) != nullptr || (global != nullptr && global->anywhere);
}

// Reads the arguments in order, each step with the options after it (see
// BatchOptionTable.cpp), and stops at the first usage error or at --help or
// --version standing where an option may.
class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    ParseResult Run() {
        ParseResult result;
        command_ = &result.command;
        while (Reading()) {
            const GlobalOption* global = FindGlobal(OptionName(Peek()));
            if (global == nullptr) {
                break;
            }
            Global(*global, TakeOption());
        }
        while (Reading()) {
            const std::string_view arg = Peek();
            const std::string_view option = TakeOption();
            if (const GlobalOption* global = FindGlobal(option); global && global->anywhere) {
                Global(*global, option);
                StepValues none;
                StepOptions(option, {}, none);
                continue;
            }
            const StepSpec* row = FindStep(option);
            if (row == nullptr) {
                Unexpected(arg, {});
                break;
            }
            if (std::optional<Step> step = ParseStep(*row)) {
                result.command.steps.push_back(std::move(*step));
            }
        }
        if (action_) {
            ParseResult stop;
            stop.command.action = *action_;
            return stop;
        }
        if (ok() && result.command.steps.empty()) {
            error_ = "no step given";
        }
        if (ok()) {
            CheckStreams(result.command);
        }
        result.error = error_;
        return result;
    }

  private:
    // The error text is also the failure flag, so an error must never be set to an empty text.
    bool ok() const { return error_.empty(); }
    bool More() const { return next_ < args_.size(); }
    // Neither Peek nor Take checks the end of the arguments; More() must have been true just
    // before.
    std::string_view Peek() const { return args_[next_]; }
    std::string_view Take() { return args_[next_++]; }

    // Whether an option is to be read next; --help and --version there end the reading.
    bool Reading() {
        if (!ok() || action_ || !More()) {
            return false;
        }
        const GlobalOption* global = FindGlobal(OptionName(Peek()));
        if (global != nullptr && global->action != Command::Action::Run) {
            action_ = global->action;
            return false;
        }
        return true;
    }

    // An option's name; the value joined to it with "=" is the next Value().
    std::string_view TakeOption() {
        const std::string_view arg = Take();
        const std::string_view name = OptionName(arg);
        // For "--load=app.hex" the name has 6 characters, so the value starts at index 7.
        // "--load=" leaves an empty value, which still counts as given: Value() then returns the
        // empty text and does not take the next argument.
        if (name.size() < arg.size()) {
            joined_ = arg.substr(name.size() + 1);
        }
        return name;
    }

    // option: as given, which may be the short name.
    void Global(const GlobalOption& global, std::string_view option) {
        if (std::find(globalsSeen_.begin(), globalsSeen_.end(), global.name) !=
            globalsSeen_.end()) {
            error_ = std::string(option) + " given twice";
            return;
        }
        globalsSeen_.push_back(global.name);
        std::string value;
        if (ReadValue(option, OptionSpec{.name = global.name, .kind = global.kind}, value)) {
            global.apply(*command_, value);
        }
    }

    // An option that takes no value must not have one joined to it.
    bool NoValue(std::string_view option) {
        // A joined value that nobody takes would go to the next option that wants one: with
        // "--strict=1 --load app.hex" the load would get "1" as its file. Options without a value
        // must therefore call this.
        if (joined_) {
            error_ = std::string(option) + " takes no value";
            return false;
        }
        return true;
    }

    // arg: the argument as given, its joined value included.
    void Unexpected(std::string_view arg, std::string_view step) {
        joined_.reset();
        const std::string_view name = OptionName(arg);
        const std::string a(name);
        if (const GlobalOption* global = FindGlobal(name)) {
            const bool twice = std::find(globalsSeen_.begin(), globalsSeen_.end(), global->name) !=
                               globalsSeen_.end();
            error_ = twice ? a + " given twice" : a + " must come before the steps";
        } else if (IsStepOption(name)) {
            error_ = step.empty() ? a + " must follow the step it belongs to"
                                  : a + " does not belong to " + std::string(step);
        } else if (!arg.empty() && arg.front() != '-' &&
                   (step == "--load" || step == "--compare")) {
            // A shell pattern or a second name: each file is a step of its own.
            error_ = std::string(step) + " takes one file: " + Quoted(arg) +
                     " is another; give each its own " + std::string(step);
        } else {
            error_ = "unknown argument " + Quoted(arg);
        }
    }

    // Gives the value of the option just taken: the joined one if there is one, else the next
    // argument as it stands. Only its presence is checked here; what names the value in the error,
    // as in "--load needs FILE".
    bool Value(std::string_view option, std::string_view what, std::string_view& out) {
        if (joined_) {
            out = *joined_;
            // Cleared so that it serves once. In "--fill=0-FF AA" the range takes the joined
            // "0-FF", and the byte after it finds nothing joined and takes "AA".
            joined_.reset();
            return true;
        }
        if (!More()) {
            error_ = std::string(option) + " needs " + std::string(what);
            return false;
        }
        out = Take();
        return true;
    }

    // A value that must be one of names, in any letter case; out is the name
    // as the table spells it. The error names them all.
    bool Choose(std::string_view option, const std::vector<std::string>& names, std::string& out) {
        std::string_view text;
        if (!Value(option, Alternatives(names), text)) {
            return false;
        }
        for (const std::string& name : names) {
            if (EqualsIgnoringCase(text, name)) {
                out = name;
                return true;
            }
        }
        error_ = std::string(option) + ": " + Quoted(text) + " is not " + Alternatives(names);
        return false;
    }

    bool Range(std::string_view option, std::string& range) {
        std::string_view text;
        if (!Value(option, KindMetavar(ValueKind::Range), text)) {
            return false;
        }
        const std::size_t dash = text.find('-');
        std::optional<std::string> first;
        std::optional<std::string> last;
        if (dash != std::string_view::npos) {
            first = FilteredText(text.substr(0, dash), kAddressChars);
            last = FilteredText(text.substr(dash + 1), kAddressChars);
        }
        if (!first || !last) {
            error_ = std::string(option) + ": " + Quoted(text) +
                     " is not FIRST-LAST with addresses of 1 to 8 hex digits";
            return false;
        }
        range = *first + "-" + *last;
        return true;
    }

    // Reads one hex value and keeps it as filtered text. The text in what serves for both errors,
    // the missing value and the wrong one; out changes on success only.
    bool Hex(std::string_view option, std::string_view what, std::size_t maxChars, std::string& out,
             bool signs = false) {
        std::string_view text;
        if (!Value(option, what, text)) {
            return false;
        }
        std::optional<std::string> filtered = FilteredText(text, maxChars, signs);
        if (!filtered) {
            error_ = std::string(option) + ": " + Quoted(text) + " is not " + std::string(what);
            return false;
        }
        out = *filtered;
        return true;
    }

    // The value of an option (or of a step: option is then its name), checked as its kind says.
    bool ReadValue(std::string_view option, const OptionSpec& row, std::string& out) {
        std::string_view text;
        switch (row.kind) {
        case ValueKind::None:
            return NoValue(option);
        case ValueKind::File:
        case ValueKind::Text:
            if (!Value(option, row.need.empty() ? Metavar(row) : row.need, text)) {
                return false;
            }
            out = std::string(text);
            return true;
        case ValueKind::Range:
            return Range(option, out);
        case ValueKind::Address:
            return Hex(option, "ADDRESS, 1 to 8 hex digits", kAddressChars, out);
        case ValueKind::Byte:
            return Hex(option, "BYTE, 1 or 2 hex digits", kByteChars, out);
        case ValueKind::Length:
            return Hex(option, "HEX, 1 or 2 hex digits", kByteChars, out);
        case ValueKind::Offset:
            return Hex(option, "OFFSET, an optional sign and up to 8 hex digits", kOffsetChars, out,
                       true);
        case ValueKind::Choice:
            return Choose(option, row.choices, out);
        }
        return false;
    }

    // The options that follow a step, up to the next step.
    void StepOptions(std::string_view step, std::span<const OptionSpec> options,
                     StepValues& values) {
        while (Reading() && !StartsStep(OptionName(Peek()))) {
            const std::string_view given = Peek();
            const std::string_view name = TakeOption();
            const auto row = std::find_if(options.begin(), options.end(),
                                          [name](const OptionSpec& o) { return o.name == name; });
            if (row == options.end()) {
                Unexpected(given, step);
                return;
            }
            if (row->shown != Shown::Repeated && values.Has(name)) {
                error_ = std::string(name) + " given twice for one " + std::string(step);
                return;
            }
            std::string text;
            if (!ReadValue(name, *row, text)) {
                return;
            }
            values.given.emplace_back(row->name, std::move(text));
        }
    }

    std::optional<Step> ParseStep(const StepSpec& row) {
        const std::string_view step = row.name;
        StepValues values;
        if (row.operands.empty() && !NoValue(step)) {
            return std::nullopt;
        }
        for (const OptionSpec& operand : row.operands) {
            std::string text;
            if (!ReadValue(step, operand, text)) {
                return std::nullopt;
            }
            values.operands.push_back(std::move(text));
        }
        StepOptions(step, row.options, values);
        if (!ok() || action_) {
            return std::nullopt;
        }
        return row.build(row, values, error_);
    }

    // Standard input can be read once and standard output takes one file;
    // a report on standard output leaves no room for a file there.
    void CheckStreams(const Command& command) {
        const char* reads = nullptr;
        const char* writes = nullptr;
        for (const Step& step : command.steps) {
            const StepStream stream = StreamOf(step);
            if (stream.option == nullptr) {
                continue;
            }
            const char*& first = stream.writes ? writes : reads;
            if (first != nullptr) {
                error_ = std::string(stream.option) + " -: standard " +
                         (stream.writes ? "output takes one file, and " + std::string(first) +
                                              " - writes it already"
                                        : "input is read once, and " + std::string(first) +
                                              " - reads it already");
                return;
            }
            first = stream.option;
            if (const auto* e = std::get_if<ExportStep>(&step); e != nullptr && e->lanes > 1) {
                error_ = "--export -: --lanes " + std::to_string(e->lanes) + " writes " +
                         std::to_string(e->lanes) + " files, and standard output takes one";
                return;
            }
        }
        if (command.json && writes != nullptr) {
            error_ = std::string("--json and ") + writes +
                     " - both write standard output: give the file a name";
        }
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    std::vector<std::string_view> globalsSeen_; // their long names
    Command* command_ = nullptr;
    std::optional<std::string_view> joined_; // the value after "=" of the option just taken
    std::optional<Command::Action> action_;  // --help or --version, read where an option may stand
    // Empty as long as all went well; the loops test it through ok() before they take another
    // argument.
    std::string error_;
};

} // namespace

namespace {

template <typename T> const char* StreamStepName() {
    if constexpr (std::is_same_v<T, LoadStep>) {
        return "--load";
    } else if constexpr (std::is_same_v<T, CompareStep>) {
        return "--compare";
    } else if constexpr (std::is_same_v<T, SaveStep>) {
        return "--save";
    } else if constexpr (std::is_same_v<T, YsmStep>) {
        return "--ysm";
    } else {
        return "--export";
    }
}

} // namespace

StepStream StreamOf(const Step& step) {
    return std::visit(
        [](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            constexpr bool kReads = std::is_same_v<T, LoadStep> || std::is_same_v<T, CompareStep>;
            constexpr bool kWrites = std::is_same_v<T, SaveStep> || std::is_same_v<T, YsmStep> ||
                                     std::is_same_v<T, ExportStep>;
            if constexpr (kReads || kWrites) {
                if (s.file == kStandardStream) {
                    return StepStream{StreamStepName<T>(), kWrites};
                }
            }
            return StepStream{};
        },
        step);
}

// Each call has its own Parser, so calls share no state. The views in args are only needed until
// the parser is done with them as far as its own members go.
ParseResult ParseCommandLine(std::span<const std::string_view> args) {
    return Parser(args).Run();
}

} // namespace quillon::batch
