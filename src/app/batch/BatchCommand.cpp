#include "app/batch/BatchCommand.h"

#include "base/TextCompare.h"
#include "entry/FormatByExtension.h"

#include <algorithm>
#include <array>

namespace quillon::batch {

namespace {

// The field lengths the dialogs' key filters allow.
constexpr std::size_t kAddressChars = 8;
constexpr std::size_t kByteChars = 2;
constexpr std::size_t kOffsetChars = 9; // a sign and 8 digits

constexpr std::string_view kUsage =
    "Usage: quillon-batch [--image FIRST-LAST] [--strict] STEP... [--print-command]\n"
    "Runs the steps in the order given on one memory image (default\n"
    "00000000-0007FFFF, every byte FF). Steps:\n"
    "  --load FILE [--window FIRST-LAST] [--offset OFFSET] [--as HEX|S|BIN|ELF]\n"
    "  --fill FIRST-LAST BYTE\n"
    "  --sum FIRST-LAST\n"
    "  --save FILE [--format BIN|HEX|S] [--range FIRST-LAST] [--record-length HEX]\n"
    "  --ysm FILE --method 8-8SUM|8-16SUM|16-16SUM [--range FIRST-LAST]\n"
    "  --dump ADDRESS\n"
    "  --map\n"
    "  --fill-gaps FIRST-LAST BYTE\n"
    "  --checksum FIRST-LAST --algorithm NAME [--store ADDRESS --endian BE|LE]\n"
    "      NAME CUSTOM takes --width N --poly HEX --init HEX --refin YES|NO\n"
    "      --refout YES|NO --xorout HEX (N 1 to 64, the values at most N bits)\n"
    "  --compare FILE [--window FIRST-LAST] [--offset OFFSET] [--as HEX|S|BIN|ELF]\n"
    "      [--ignore FIRST-LAST]...\n"
    "  --export FILE [--format HEX|S|BIN] [--range FIRST-LAST] [--written-only]\n"
    "      [--record-length HEX] [--hex-addressing linear|segment]\n"
    "      [--srec-type S1|S2|S3|auto] [--header TEXT] [--count] [--start ADDRESS]\n"
    "      [--eol CRLF|LF] [--to ADDRESS] [--lanes 2|4|8 [--lane-width 1|2|4]]\n"
    "      [--swap 2|4|8] [--verify]\n"
    "All numbers but N are hex, with or without 0x: addresses 1 to 8 digits,\n"
    "OFFSET an optional sign and up to 8 digits, BYTE and the record length 1 or\n"
    "2 digits; LAST is inclusive. An option and its value may be joined by =\n"
    "(--load=app.hex).\n"
    "The window and the ranges default to the whole image, the record length to\n"
    "10. --save may leave out --format when the name ends in .hex .ihx .ihex\n"
    "(HEX), .s .s19 .s28 .s37 .srec .mot .sx (S) or .bin (BIN). Choices may be\n"
    "given in any letter case. Output files are replaced without a question.\n"
    "--map prints the ranges written so far (by loads and fills), one FIRST-LAST\n"
    "a line; --fill-gaps sets the bytes of the range that nothing has written yet.\n"
    "--as sets the format in place of the rule by name and content; ELF files\n"
    "load only with --as ELF.\n"
    "--compare loads FILE as --load would into an image of its own and prints the\n"
    "ranges written in either that differ, one a line, then a summary line; the\n"
    "image is not changed.\n"
    "--export writes a file that every common reader reads alike (one kind of HEX\n"
    "base record, no record across 64 KiB; one S-record type and its end record),\n"
    "by default of the written span; it prints each file written as FILE\n"
    "FIRST-LAST in the file's own addresses.\n"
    "Warnings go to stderr: a load that writes over bytes written before with\n"
    "other values, a load that leaves bytes outside its window, a HEX --save\n"
    "that the common readers take differently. --strict makes any warning fail\n"
    "the run like a failed step.\n"
    "--print-command (anywhere) prints after the last step a command that makes\n"
    "the image again: its range, loads, fills and stored checksums.\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "Exit status: 0 when every step succeeded, 1 when a step failed (no later\n"
    "step runs), 2 for a usage error (no step runs), 3 when every step succeeded\n"
    "and a compare found a difference.\n";

enum class StepKind {
    Load,
    Fill,
    Sum,
    Save,
    Ysm,
    Dump,
    FillGaps,
    Map,
    Checksum,
    Compare,
    Export,
    PrintCommand,
};

struct StepName {
    std::string_view option;
    StepKind kind;
};

// --print-command is no step, but may stand between steps as one does.
constexpr std::array<StepName, 12> kSteps = {{
    {"--load", StepKind::Load},
    {"--fill", StepKind::Fill},
    {"--sum", StepKind::Sum},
    {"--save", StepKind::Save},
    {"--ysm", StepKind::Ysm},
    {"--dump", StepKind::Dump},
    {"--fill-gaps", StepKind::FillGaps},
    {"--map", StepKind::Map},
    {"--checksum", StepKind::Checksum},
    {"--compare", StepKind::Compare},
    {"--export", StepKind::Export},
    {"--print-command", StepKind::PrintCommand},
}};

constexpr std::array<std::string_view, 29> kStepOptions = {
    "--window",
    "--offset",
    "--format",
    "--range",
    "--record-length",
    "--method",
    "--algorithm",
    "--store",
    "--endian",
    "--width",
    "--poly",
    "--init",
    "--refin",
    "--refout",
    "--xorout",
    "--ignore",
    "--as",
    "--written-only",
    "--hex-addressing",
    "--srec-type",
    "--header",
    "--count",
    "--start",
    "--eol",
    "--to",
    "--lanes",
    "--lane-width",
    "--swap",
    "--verify",
};

// What --export takes, and its formats in the order the usage names them.
constexpr std::array<std::string_view, 15> kExportAccepts = {
    "--format",    "--range",  "--record-length", "--written-only", "--hex-addressing",
    "--srec-type", "--header", "--count",         "--start",        "--eol",
    "--to",        "--lanes",  "--lane-width",    "--swap",         "--verify",
};
constexpr std::array<ObjectFormat, 3> kExportFormats = {
    ObjectFormat::IntelHex, ObjectFormat::SRecord, ObjectFormat::Binary};

// The parameters of a CUSTOM algorithm, in the order the usage names them.
constexpr std::array<std::string_view, 6> kCustomOptions = {
    "--width", "--poly", "--init", "--refin", "--refout", "--xorout",
};

// "NAME, NAME, ... or CUSTOM": what an unknown name is told.
std::string AlgorithmNames() {
    std::string names;
    for (const auto& list : {ChecksumAlgorithms(), DigestAlgorithms()}) {
        for (const ChecksumAlgorithm& a : list) {
            names += std::string(a.name) + ", ";
        }
    }
    return names + "or " + std::string(kCustomChecksumName);
}

std::optional<StepKind> StepOf(std::string_view arg) {
    for (const StepName& s : kSteps) {
        if (s.option == arg) {
            return s.kind;
        }
    }
    return std::nullopt;
}

bool IsStepOption(std::string_view arg) {
    return std::find(kStepOptions.begin(), kStepOptions.end(), arg) != kStepOptions.end();
}

// A leading 0x (after the sign, where signs are allowed) is the hex that
// every number here is anyway; it must be followed by digits.
std::optional<std::string_view> WithoutHexPrefix(std::string_view text, bool signs,
                                                 std::string& sign) {
    if (signs && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = std::string(1, text.front());
        text.remove_prefix(1);
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        if (text.empty()) {
            return std::nullopt;
        }
    }
    return text;
}

// What a field's key filter would have let through, folded as it folds:
// hex digits (and, for the offset, signs), at most maxChars of them.
std::optional<std::string> FilteredText(std::string_view text, std::size_t maxChars,
                                        bool signs = false) {
    std::string out;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, signs, out);
    if (!digits || out.size() + digits->size() > maxChars) {
        return std::nullopt;
    }
    for (char c : *digits) {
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
std::string Alternatives(std::span<const std::string_view> names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? " or " : ", ";
        }
        text += names[i];
    }
    return text;
}

// "--name=value" names the option before the sign; values never start with "--"
// here, so "--" tells an option from a value.
std::string_view OptionName(std::string_view arg) {
    if (arg.starts_with("--")) {
        return arg.substr(0, arg.find('='));
    }
    return arg;
}

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    ParseResult Run() {
        ParseResult result;
        for (std::string_view a : args_) {
            const std::string_view name = OptionName(a);
            if (name == "--help" || name == "-h" || name == "--version" || name == "-V") {
                result.command.action = name == "--help" || name == "-h" ? Command::Action::Help
                                                                         : Command::Action::Version;
                return result;
            }
        }
        Command& c = result.command;
        command_ = &c;
        while (ok() && More() && IsGlobalOption(OptionName(Peek()))) {
            const std::string_view option = TakeOption();
            if (option == "--image") {
                RangeText image;
                if (FirstTime(option, imageSeen_) && Range(option, image)) {
                    c.image = image;
                }
            } else if (option == "--print-command") {
                PrintCommand(option);
            } else if (FirstTime(option, strictSeen_) && NoValue(option)) {
                c.strict = true;
            }
        }
        while (ok() && More()) {
            const std::string_view arg = Peek();
            const std::string_view option = TakeOption();
            const std::optional<StepKind> kind = StepOf(option);
            if (!kind) {
                Unexpected(arg, {});
                break;
            }
            std::optional<Step> step = ParseStep(*kind, option);
            if (step) {
                c.steps.push_back(std::move(*step));
            }
        }
        if (ok() && c.steps.empty()) {
            error_ = "no step given";
        }
        result.error = error_;
        return result;
    }

  private:
    static bool IsGlobalOption(std::string_view option) {
        return option == "--image" || option == "--strict" || option == "--print-command";
    }

    bool ok() const { return error_.empty(); }
    bool More() const { return next_ < args_.size(); }
    std::string_view Peek() const { return args_[next_]; }
    std::string_view Take() { return args_[next_++]; }

    // An option's name; the value joined to it with "=" is the next Value().
    std::string_view TakeOption() {
        const std::string_view arg = Take();
        const std::string_view name = OptionName(arg);
        if (name.size() < arg.size()) {
            joined_ = arg.substr(name.size() + 1);
        }
        return name;
    }

    void PrintCommand(std::string_view option) {
        if (FirstTime(option, printSeen_) && NoValue(option)) {
            command_->printCommand = true;
        }
    }

    // An option that takes no value must not have one joined to it.
    bool NoValue(std::string_view option) {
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
        if (IsGlobalOption(name)) {
            const bool twice = name == "--image" ? imageSeen_ : strictSeen_;
            error_ = twice ? a + " given twice" : a + " must come before the steps";
        } else if (IsStepOption(name)) {
            error_ = step.empty() ? a + " must follow the step it belongs to"
                                  : a + " does not belong to " + std::string(step);
        } else {
            error_ = "unknown argument " + Quoted(arg);
        }
    }

    bool Value(std::string_view option, std::string_view what, std::string_view& out) {
        if (joined_) {
            out = *joined_;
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

    // A value that must be one of names, in any letter case; index is the one
    // it is. The error names them all. Every option whose value is a choice
    // goes through here, so that a misspelt one is a usage error.
    bool Choose(std::string_view option, std::span<const std::string_view> names,
                std::size_t& index) {
        std::string_view text;
        if (!Value(option, Alternatives(names), text)) {
            return false;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (EqualsIgnoringCase(text, names[i])) {
                index = i;
                return true;
            }
        }
        error_ = std::string(option) + ": " + Quoted(text) + " is not " + Alternatives(names);
        return false;
    }

    // The same for a choice of the core's, named by its name function.
    template <typename Choice, std::size_t N>
    bool Choose(std::string_view option, const std::array<Choice, N>& choices,
                const char* (*name)(Choice), Choice& out) {
        std::array<std::string_view, N> names;
        std::transform(choices.begin(), choices.end(), names.begin(),
                       [name](Choice c) { return std::string_view(name(c)); });
        std::size_t index = 0;
        if (!Choose(option, names, index)) {
            return false;
        }
        out = choices[index];
        return true;
    }

    bool Range(std::string_view option, RangeText& range) {
        std::string_view text;
        if (!Value(option, "FIRST-LAST", text)) {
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
        range = RangeText{*first, *last};
        return true;
    }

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

    bool Format(std::string_view option, std::optional<LoadFormat>& out) {
        std::string_view text;
        if (!Value(option, "HEX, S, BIN or ELF", text)) {
            return false;
        }
        out = ParseLoadFormat(text);
        if (!out) {
            error_ = std::string(option) + ": " + Quoted(text) + " is not HEX, S, BIN or ELF";
            return false;
        }
        return true;
    }

    // Once per run.
    bool FirstTime(std::string_view option, bool& seen) {
        if (seen) {
            error_ = std::string(option) + " given twice";
            return false;
        }
        seen = true;
        return true;
    }

    // Once per step: true the first time an option is seen.
    bool FirstTime(std::string_view option, std::string_view step, bool& seen) {
        if (seen) {
            error_ = std::string(option) + " given twice for one " + std::string(step);
            return false;
        }
        seen = true;
        return true;
    }

    // The options that follow a step, up to the next step.
    template <typename Handler> void StepOptions(std::string_view step, Handler handle) {
        while (ok() && More() && !StepOf(OptionName(Peek()))) {
            const std::string_view given = Peek();
            const std::string_view arg = TakeOption();
            if (!handle(arg)) {
                if (ok()) {
                    Unexpected(given, step);
                }
                return;
            }
        }
    }

    std::optional<Step> ParseStep(StepKind kind, std::string_view step) {
        switch (kind) {
        case StepKind::PrintCommand:
            PrintCommand(step);
            StepOptions(step, [](std::string_view) { return false; });
            return std::nullopt;
        case StepKind::Load:
            return ParseLoad(step);
        case StepKind::Fill: {
            FillStep fill;
            if (!ParseFill(step, fill)) {
                return std::nullopt;
            }
            return fill;
        }
        case StepKind::FillGaps: {
            FillGapsStep fill;
            if (!ParseFill(step, fill)) {
                return std::nullopt;
            }
            return fill;
        }
        case StepKind::Map:
            if (!NoValue(step)) {
                return std::nullopt;
            }
            StepOptions(step, [](std::string_view) { return false; });
            return MapStep{};
        case StepKind::Sum: {
            SumStep sum;
            if (!Range(step, sum.range)) {
                return std::nullopt;
            }
            StepOptions(step, [](std::string_view) { return false; });
            return sum;
        }
        case StepKind::Save:
            return ParseSave(step);
        case StepKind::Ysm:
            return ParseYsm(step);
        case StepKind::Checksum:
            return ParseChecksum(step);
        case StepKind::Compare:
            return ParseCompare(step);
        case StepKind::Export:
            return ParseExport(step);
        case StepKind::Dump: {
            DumpStep dump;
            if (!Hex(step, "ADDRESS, 1 to 8 hex digits", kAddressChars, dump.address)) {
                return std::nullopt;
            }
            StepOptions(step, [](std::string_view) { return false; });
            return dump;
        }
        }
        return std::nullopt;
    }

    bool ParseFill(std::string_view step, FillStep& fill) {
        if (!Range(step, fill.range) ||
            !Hex(step, "BYTE, 1 or 2 hex digits", kByteChars, fill.data)) {
            return false;
        }
        StepOptions(step, [](std::string_view) { return false; });
        return ok();
    }

    // --as, --window and --offset read a file as --load does; --compare takes
    // them too. Which of them were given is kept in seen, to refuse repeats.
    struct SourceSeen {
        bool as = false;
        bool window = false;
        bool offset = false;
    };
    template <typename SourceStep>
    bool SourceOption(std::string_view arg, std::string_view step, SourceSeen& seen,
                      SourceStep& out) {
        if (arg == "--as") {
            if (FirstTime(arg, step, seen.as)) {
                Format(arg, out.as);
            }
            return true;
        }
        if (arg == "--window") {
            RangeText range;
            if (FirstTime(arg, step, seen.window) && Range(arg, range)) {
                out.window = range;
            }
            return true;
        }
        if (arg == "--offset") {
            std::string text;
            if (FirstTime(arg, step, seen.offset) &&
                Hex(arg, "OFFSET, an optional sign and up to 8 hex digits", kOffsetChars, text,
                    true)) {
                out.offset = text;
            }
            return true;
        }
        return false;
    }

    std::optional<Step> ParseLoad(std::string_view step) {
        LoadStep load;
        std::string_view file;
        if (!Value(step, "FILE", file)) {
            return std::nullopt;
        }
        load.file = std::string(file);
        SourceSeen seen;
        StepOptions(step, [&](std::string_view arg) {
            return SourceOption(arg, step, seen, load) && ok();
        });
        return ok() ? std::optional<Step>(load) : std::nullopt;
    }

    std::optional<Step> ParseCompare(std::string_view step) {
        CompareStep compare;
        std::string_view file;
        if (!Value(step, "FILE", file)) {
            return std::nullopt;
        }
        compare.file = std::string(file);
        SourceSeen seen;
        StepOptions(step, [&](std::string_view arg) {
            if (SourceOption(arg, step, seen, compare)) {
                return ok();
            }
            if (arg == "--ignore") {
                RangeText range;
                if (Range(arg, range)) {
                    compare.ignore.push_back(range);
                }
                return ok();
            }
            return false;
        });
        return ok() ? std::optional<Step>(compare) : std::nullopt;
    }

    std::optional<Step> ParseSave(std::string_view step) {
        SaveStep save;
        std::string_view file;
        if (!Value(step, "FILE", file)) {
            return std::nullopt;
        }
        save.file = std::string(file);
        bool format = false;
        bool range = false;
        bool length = false;
        StepOptions(step, [&](std::string_view arg) {
            if (arg == "--format") {
                if (FirstTime(arg, step, format)) {
                    Choose(arg, kObjectFormats, &ObjectFormatName, save.format);
                }
                return ok();
            }
            if (arg == "--range") {
                RangeText r;
                if (FirstTime(arg, step, range) && Range(arg, r)) {
                    save.range = r;
                }
                return ok();
            }
            if (arg == "--record-length") {
                if (FirstTime(arg, step, length)) {
                    Hex(arg, "HEX, 1 or 2 hex digits", kByteChars, save.recordLength);
                }
                return ok();
            }
            return false;
        });
        if (ok() && !format) {
            if (const std::optional<ObjectFormat> byName = FormatByExtension(save.file)) {
                save.format = *byName;
            } else {
                error_ = "--save needs --format BIN|HEX|S: the name " + Quoted(save.file) +
                         " does not end in an extension that says it";
            }
        }
        return ok() ? std::optional<Step>(save) : std::nullopt;
    }

    // A choice among small numbers ("2", "4", "8").
    template <std::size_t N>
    bool ChooseNumber(std::string_view option, const std::array<int, N>& values, int& out) {
        std::array<std::string, N> texts;
        std::array<std::string_view, N> names;
        for (std::size_t i = 0; i < N; ++i) {
            texts[i] = std::to_string(values[i]);
            names[i] = texts[i];
        }
        std::size_t index = 0;
        if (!Choose(option, names, index)) {
            return false;
        }
        out = values[index];
        return true;
    }

    std::optional<Step> ParseExport(std::string_view step) {
        ExportStep e;
        std::string_view file;
        if (!Value(step, "FILE", file)) {
            return std::nullopt;
        }
        e.file = std::string(file);
        // Options seen, by name, and which format each belongs to.
        std::vector<std::string_view> seen;
        const auto once = [&](std::string_view arg) {
            if (std::find(seen.begin(), seen.end(), arg) != seen.end()) {
                error_ = std::string(arg) + " given twice for one " + std::string(step);
                return false;
            }
            seen.push_back(arg);
            return true;
        };
        const auto address = [&](std::string_view arg, std::optional<std::string>& out) {
            std::string text;
            if (Hex(arg, "ADDRESS, 1 to 8 hex digits", kAddressChars, text)) {
                out = text;
            }
        };
        StepOptions(step, [&](std::string_view arg) {
            if (std::find(kExportAccepts.begin(), kExportAccepts.end(), arg) ==
                kExportAccepts.end()) {
                return false;
            }
            if (!once(arg)) {
                return false;
            }
            if (arg == "--format") {
                Choose(arg, kExportFormats, &ObjectFormatName, e.format);
            } else if (arg == "--range") {
                RangeText r;
                if (Range(arg, r)) {
                    e.range = r;
                }
            } else if (arg == "--record-length") {
                Hex(arg, "HEX, 1 or 2 hex digits", kByteChars, e.recordLength);
            } else if (arg == "--hex-addressing") {
                Choose(arg, kHexAddressings, &HexAddressingName, e.hexAddressing);
            } else if (arg == "--srec-type") {
                Choose(arg, kSRecordTypes, &SRecordTypeName, e.sRecordType);
            } else if (arg == "--eol") {
                Choose(arg, kLineEnds, &LineEndName, e.lineEnd);
            } else if (arg == "--header") {
                std::string_view text;
                if (Value(arg, "TEXT", text)) {
                    e.header = std::string(text);
                }
            } else if (arg == "--start") {
                address(arg, e.start);
            } else if (arg == "--to") {
                address(arg, e.to);
            } else if (arg == "--lanes") {
                ChooseNumber(arg, kLaneCounts, e.lanes);
            } else if (arg == "--lane-width") {
                ChooseNumber(arg, kLaneWidths, e.laneWidth);
            } else if (arg == "--swap") {
                ChooseNumber(arg, kSwapWidths, e.swap);
            } else if (NoValue(arg)) {
                e.writtenOnly = e.writtenOnly || arg == "--written-only";
                e.count = e.count || arg == "--count";
                e.verify = e.verify || arg == "--verify";
            }
            return ok();
        });
        if (!ok()) {
            return std::nullopt;
        }
        const auto given = [&](std::string_view option) {
            return std::find(seen.begin(), seen.end(), option) != seen.end();
        };
        if (!given("--format")) {
            const std::optional<ObjectFormat> byName = FormatByExtension(e.file);
            if (!byName) {
                error_ = "--export needs --format HEX|S|BIN: the name " + Quoted(e.file) +
                         " does not end in an extension that says it";
                return std::nullopt;
            }
            e.format = *byName;
        }
        if (given("--lane-width") && !given("--lanes")) {
            error_ = "--lane-width needs --lanes 2|4|8";
            return std::nullopt;
        }
        // Options of one format only, so that a choice never goes unheard.
        const std::array<std::pair<std::string_view, bool>, 4> belong = {{
            {"--record-length", e.format != ObjectFormat::Binary},
            {"--hex-addressing", e.format == ObjectFormat::IntelHex},
            {"--srec-type", e.format == ObjectFormat::SRecord},
            {"--header", e.format == ObjectFormat::SRecord},
        }};
        for (const auto& [option, fits] : belong) {
            if (given(option) && !fits) {
                error_ = std::string(option) + " does not belong to a " +
                         ObjectFormatName(e.format) + " export";
                return std::nullopt;
            }
        }
        if (given("--count") && e.format != ObjectFormat::SRecord) {
            error_ = std::string("--count does not belong to a ") + ObjectFormatName(e.format) +
                     " export";
            return std::nullopt;
        }
        if (given("--start") && e.format == ObjectFormat::Binary) {
            error_ = "--start does not belong to a BIN export";
            return std::nullopt;
        }
        return e;
    }

    std::optional<Step> ParseYsm(std::string_view step) {
        YsmStep ysm;
        std::string_view file;
        if (!Value(step, "FILE", file)) {
            return std::nullopt;
        }
        ysm.file = std::string(file);
        bool method = false;
        bool range = false;
        StepOptions(step, [&](std::string_view arg) {
            if (arg == "--method") {
                if (FirstTime(arg, step, method)) {
                    Choose(arg, kSumMethods, &SumMethodName, ysm.method);
                }
                return ok();
            }
            if (arg == "--range") {
                RangeText r;
                if (FirstTime(arg, step, range) && Range(arg, r)) {
                    ysm.range = r;
                }
                return ok();
            }
            return false;
        });
        if (ok() && !method) {
            error_ = "--ysm needs --method 8-8SUM|8-16SUM|16-16SUM";
        }
        return ok() ? std::optional<Step>(ysm) : std::nullopt;
    }

    std::optional<Step> ParseChecksum(std::string_view step) {
        ChecksumStep checksum;
        if (!Range(step, checksum.range)) {
            return std::nullopt;
        }
        std::optional<std::string_view> name;
        std::optional<std::string_view> endian;
        std::array<std::optional<std::string_view>, kCustomOptions.size()> custom;
        bool seenName = false;
        bool seenStore = false;
        bool seenEndian = false;
        std::array<bool, kCustomOptions.size()> seenCustom{};
        StepOptions(step, [&](std::string_view arg) {
            std::string_view text;
            if (arg == "--algorithm") {
                if (FirstTime(arg, step, seenName) && Value(arg, "NAME", text)) {
                    name = text;
                }
                return ok();
            }
            if (arg == "--store") {
                std::string address;
                if (FirstTime(arg, step, seenStore) &&
                    Hex(arg, "ADDRESS, 1 to 8 hex digits", kAddressChars, address)) {
                    checksum.store = address;
                }
                return ok();
            }
            if (arg == "--endian") {
                if (FirstTime(arg, step, seenEndian) && Value(arg, "BE or LE", text)) {
                    endian = text;
                }
                return ok();
            }
            for (std::size_t i = 0; i < kCustomOptions.size(); ++i) {
                if (arg == kCustomOptions[i]) {
                    if (FirstTime(arg, step, seenCustom[i]) && Value(arg, "a value", text)) {
                        custom[i] = text;
                    }
                    return ok();
                }
            }
            return false;
        });
        if (!ok()) {
            return std::nullopt;
        }
        if (!name) {
            error_ = "--checksum needs --algorithm NAME";
            return std::nullopt;
        }
        if (!Algorithm(*name, custom, checksum.algorithm) || !Order(checksum, endian)) {
            return std::nullopt;
        }
        return checksum;
    }

    bool Algorithm(std::string_view name,
                   const std::array<std::optional<std::string_view>, kCustomOptions.size()>& custom,
                   ChecksumAlgorithm& out) {
        const bool isCustom = EqualsIgnoringCase(name, kCustomChecksumName);
        for (std::size_t i = 0; i < custom.size(); ++i) {
            if (custom[i].has_value() != isCustom) {
                error_ = isCustom ? "--algorithm CUSTOM needs " + std::string(kCustomOptions[i])
                                  : std::string(kCustomOptions[i]) +
                                        " belongs to --algorithm CUSTOM only";
                return false;
            }
        }
        if (!isCustom) {
            const std::optional<ChecksumAlgorithm> found = FindChecksumAlgorithm(name);
            if (!found) {
                error_ = "--algorithm: unknown name " + Quoted(name) + "; the names are " +
                         AlgorithmNames();
                return false;
            }
            out = *found;
            return true;
        }
        CrcModel m;
        const std::optional<int> width = ParseCrcWidth(*custom[0]);
        if (!width) {
            error_ = "--width: " + Quoted(*custom[0]) + " is not a width from 1 to 64";
            return false;
        }
        m.width = *width;
        if (!CrcValue(kCustomOptions[1], *custom[1], m.width, m.poly) ||
            !CrcValue(kCustomOptions[2], *custom[2], m.width, m.init) ||
            !YesNo(kCustomOptions[3], *custom[3], m.refin) ||
            !YesNo(kCustomOptions[4], *custom[4], m.refout) ||
            !CrcValue(kCustomOptions[5], *custom[5], m.width, m.xorout)) {
            return false;
        }
        out = CustomChecksum(m);
        return true;
    }

    // A value of at most width bits, in hex.
    bool CrcValue(std::string_view option, std::string_view text, int width, std::uint64_t& out) {
        std::string noSign;
        const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
        const std::optional<std::uint64_t> value =
            digits ? ParseCrcValue(*digits, width) : std::nullopt;
        if (!value) {
            error_ = std::string(option) + ": " + Quoted(text) +
                     " is not 1 to 16 hex digits of at most " + std::to_string(width) + " bits";
            return false;
        }
        out = *value;
        return true;
    }

    bool YesNo(std::string_view option, std::string_view text, bool& out) {
        if (EqualsIgnoringCase(text, "YES") || EqualsIgnoringCase(text, "NO")) {
            out = EqualsIgnoringCase(text, "YES");
            return true;
        }
        error_ = std::string(option) + ": " + Quoted(text) + " is not YES or NO";
        return false;
    }

    // --store and --endian go together; a digest has its own byte order.
    bool Order(ChecksumStep& checksum, std::optional<std::string_view> endian) {
        if (IsDigest(checksum.algorithm)) {
            if (endian) {
                error_ = "--endian: a digest is stored in its own byte order";
                return false;
            }
            return true;
        }
        if (checksum.store.has_value() != endian.has_value()) {
            error_ =
                checksum.store ? "--store needs --endian BE|LE" : "--endian needs --store ADDRESS";
            return false;
        }
        if (!endian) {
            return true;
        }
        if (EqualsIgnoringCase(*endian, "BE") || EqualsIgnoringCase(*endian, "LE")) {
            checksum.order =
                EqualsIgnoringCase(*endian, "BE") ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
            return true;
        }
        error_ = "--endian: " + Quoted(*endian) + " is not BE or LE";
        return false;
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    bool imageSeen_ = false;
    bool strictSeen_ = false;
    bool printSeen_ = false;
    Command* command_ = nullptr;
    std::optional<std::string_view> joined_; // the value after "=" of the option just taken
    std::string error_;
};

} // namespace

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
    return Parser(args).Run();
}

std::string_view UsageText() {
    return kUsage;
}

} // namespace quillon::batch
