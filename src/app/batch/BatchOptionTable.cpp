// Every step and option of quillon-batch, declared once. The parser, the
// usage text (--help) and the bash completion are made from this table, and a
// test holds the man page to it.
//
// To add a step: a Step struct (BatchCommand.h) and its run (BatchRunner.cpp),
// a build function that makes the Step of the values read (BatchStepBuild.*),
// then a StepSpec below in the place the usage lists it: its operands, its
// options, a help line. To add an option: an OptionSpec in its step's list,
// where the usage shows it. The kind checks the value as it is read (a choice's
// names come from the core's own lists); the build function reads it by name
// (StepSpec::ValueOr for one with a default). The same name may mean something
// else in another step. Then describe it in data/man/quillon-batch.1.in: the
// test BatchOptionTable.ManPageNamesEveryOptionAndNoOther fails until it does.
#include "app/batch/BatchOptionTable.h"

#include "app/batch/BatchStepBuild.h"
#include "entry/Choices.h"
#include "export/ExportOptions.h"
#include "sums/ChecksumCatalogue.h"

#include <algorithm>
#include <initializer_list>

namespace quillon::batch {

namespace {

// What --export writes, in the order the usage names them: File Save's
// formats, then the others.
std::vector<std::string> ExportFormatNames() {
    // Object formats come first and containers after them, and nothing is sorted or checked for
    // duplicates. The result becomes the choices of --export's --format, so this order is also the
    // order of the words that Metavar joins and that the completion offers.
    std::vector<std::string> names;
    // These three are written out by hand, while --save takes its choices from kObjectFormats. A
    // format added to kObjectFormats therefore appears under --save at once, but under --export
    // when it is added here too.
    for (ObjectFormat f : {ObjectFormat::IntelHex, ObjectFormat::SRecord, ObjectFormat::Binary}) {
        names.emplace_back(ObjectFormatName(f));
    }
    // The completion script walks the same kExportFormats list to map file extensions to formats,
    // so a format added to that list reaches both places.
    for (ExportFormat f : kExportFormats) {
        names.emplace_back(ExportFormatName(f));
    }
    return names;
}

// The export formats an option applies to, by name.
std::vector<std::string> FormatsNamed(std::initializer_list<const char*> names) {
    // Copies the literals into owned strings. Nothing here compares them with ExportFormatNames,
    // so they have to be spelled as ExportFormatName and ObjectFormatName spell them: the
    // completion matches them as whole words against the chosen format, and a word that differs
    // would hide the option for that format.
    return {names.begin(), names.end()};
}

// Turns an array of enum values into their words, in array order, by calling name on each. Choice
// is deduced from both parameters, so an array passed with the naming function of another enum
// does not compile. The C strings are copied, and the result does not depend on the pointers
// afterwards.
template <typename Choice, std::size_t N>
std::vector<std::string> Names(const std::array<Choice, N>& choices, const char* (*name)(Choice)) {
    std::vector<std::string> names;
    names.reserve(N);
    for (Choice c : choices) {
        names.emplace_back(name(c));
    }
    return names;
}

// Makes decimal words of the numbers, because an option's choices are texts whatever they stand
// for: the int 1 becomes "1", which is how the defaults of --lanes, --lane-width and --swap are
// written. A default has to be spelled as to_string would spell it to be one of the choices.
template <std::size_t N> std::vector<std::string> Numbers(const std::array<int, N>& values) {
    std::vector<std::string> names;
    names.reserve(N);
    for (int v : values) {
        names.push_back(std::to_string(v));
    }
    return names;
}

// The formats are listed by hand and keep this order wherever the choices of --as are shown. A new
// LoadFormat is not among those choices until it is added to this list; --load and --compare then
// both have it, as they share SourceOptions.
std::vector<std::string> LoadFormatNames() {
    std::vector<std::string> names;
    for (LoadFormat f : {LoadFormat::IntelHex, LoadFormat::SRecord, LoadFormat::Binary,
                         LoadFormat::Elf, LoadFormat::Uf2, LoadFormat::DfuSe, LoadFormat::TiTxt}) {
        names.emplace_back(LoadFormatName(f));
    }
    return names;
}

// The names --algorithm takes: the catalogue's, the digests, the aliases, CUSTOM.
std::vector<std::string> AlgorithmWords() {
    std::vector<std::string> names;
    // The braces make one initializer list of the two results, which works because both calls
    // return the same type. The list lives until the loop ends, so referring to its elements is
    // fine.
    for (const auto& list : {ChecksumAlgorithms(), DigestAlgorithms()}) {
        for (const ChecksumAlgorithm& a : list) {
            names.emplace_back(a.name);
        }
    }
    // Only the alias word is added here, not the name it leads to. Nothing removes duplicates, so
    // a word found in two of the lists would be offered twice.
    for (const ChecksumAlias& a : ChecksumAliases()) {
        names.emplace_back(a.alias);
    }
    names.emplace_back(kCustomChecksumName);
    return names;
}

// --load and --compare read their file alike.
std::vector<OptionSpec> SourceOptions() {
    // Returns a fresh list on every call, which lets MakeSteps append --ignore for --compare
    // without --load gaining it. --family and --alt are marked InsidePrevious and both belong to
    // --as, so the three rows have to stay together in this order; a row put between them would
    // change what "previous" means.
    return {
        {.name = "--window", .kind = ValueKind::Range, .help = "the range the load may write"},
        {.name = "--offset", .kind = ValueKind::Offset, .help = "added to the file's addresses"},
        {.name = "--as",
         .kind = ValueKind::Choice,
         .choices = LoadFormatNames(),
         .help = "the file's format, in place of the rule by name and content"},
        {.name = "--family",
         .kind = ValueKind::Text,
         .metavar = "ID|NAME",
         .shown = Shown::InsidePrevious,
         .help = "--as UF2: only the blocks of this family"},
        {.name = "--alt",
         .kind = ValueKind::Text,
         .metavar = "N",
         .shown = Shown::InsidePrevious,
         .help = "--as DFU: only the targets of this alternate setting"},
    };
}

std::vector<StepSpec> MakeSteps() {
    // Operands have no name, as their position identifies them. The completion keys them by
    // number, so --fill has "--fill #1" for its range and "--fill #2" for its byte, and swapping
    // two operands in a row swaps what is offered and expected there.
    const OptionSpec file{.kind = ValueKind::File, .help = "the file"};
    const OptionSpec range{.kind = ValueKind::Range, .help = "the range"};
    const OptionSpec byte{.kind = ValueKind::Byte, .help = "the byte"};
    // The help text speaks of writing, so this operand suits the --put steps; --dump, which reads,
    // declares an address operand of its own with other words.
    const OptionSpec address{.kind = ValueKind::Address, .help = "the first address written"};
    const OptionSpec hexBytes{
        .kind = ValueKind::Text, .metavar = "HEXBYTES", .help = "pairs of hex digits"};
    // The default is a text in hex, as the HEX metavar of ValueKind::Length says: "10" means 16
    // data bytes, not ten. SaveStep and ExportStep start their recordLength with the same text, so
    // a change here has to be made there as well.
    const OptionSpec recordLength{.name = "--record-length",
                                  .kind = ValueKind::Length,
                                  .defaultValue = "10",
                                  .help = "data bytes a record"};
    // A separate copy of the shared source options. --ignore is marked Repeated, which also makes
    // the completion go on offering it after it has been given once.
    std::vector<OptionSpec> compareOptions = SourceOptions();
    compareOptions.push_back({.name = "--ignore",
                              .kind = ValueKind::Range,
                              .shown = Shown::Repeated,
                              .help = "a range whose differences do not count"});
    // The names are asked of ObjectFormatName rather than typed, so they stay equal to the words
    // of --format if the spelling changes.
    const std::vector<std::string> hexAndS = {ObjectFormatName(ObjectFormat::IntelHex),
                                              ObjectFormatName(ObjectFormat::SRecord)};
    const std::vector<std::string> s = {ObjectFormatName(ObjectFormat::SRecord)};
    // --export needs the same row as --save, but limited to the formats that have records, so the
    // copy gets a formats list and recordLength stays as it was. With --format BIN the completion
    // then leaves out --record-length under --export, while under --save, where the list is empty,
    // it still offers it.
    std::vector<OptionSpec> exportRecordLength = {recordLength};
    exportRecordLength[0].formats = hexAndS;
    return {
        {.name = "--load",
         .operands = {file},
         .options = SourceOptions(),
         .help = "loads a file into the image",
         .build = BuildLoad},
        {.name = "--fill",
         .operands = {range, byte},
         .help = "sets every byte of the range",
         .build = BuildFill},
        {.name = "--sum", .operands = {range}, .help = "prints the SUM values", .build = BuildSum},
        {.name = "--save",
         .operands = {file},
         .options =
             {
                 {.name = "--format",
                  .kind = ValueKind::Choice,
                  .choices = Names(kObjectFormats, &ObjectFormatName),
                  .help = "the file's format; by default what the name's extension says"},
                 {.name = "--range", .kind = ValueKind::Range, .help = "the range saved"},
                 recordLength,
             },
         .help = "saves the image as the File Save dialog does",
         .build = BuildSave},
        {.name = "--ysm",
         .operands = {file},
         .options =
             {
                 {.name = "--method",
                  .kind = ValueKind::Choice,
                  .choices = Names(kSumMethods, &SumMethodName),
                  .shown = Shown::Required,
                  .help = "the SUM value the file carries"},
                 {.name = "--range", .kind = ValueKind::Range, .help = "the range summed"},
             },
         .help = "writes a SUM file",
         .build = BuildYsm},
        {.name = "--dump",
         .operands = {{.kind = ValueKind::Address, .help = "the first address"}},
         .help = "prints 256 bytes from the address",
         .build = BuildDump},
        {.name = "--map", .help = "prints the ranges written so far", .build = BuildMap},
        {.name = "--fill-gaps",
         .operands = {range, byte},
         .help = "sets the bytes of the range that nothing has written yet",
         .build = BuildFillGaps},
        {.name = "--put",
         .operands = {address, hexBytes},
         .help = "writes bytes from the address on",
         .build = BuildPut},
        {.name = "--put-number",
         .operands = {address,
                      {.kind = ValueKind::Text, .metavar = "VALUE", .help = "the number, in hex"}},
         .options =
             {
                 // A number's width counts bytes.
                 {.name = "--width",
                  .kind = ValueKind::Choice,
                  .choices = {"1", "2", "4", "8"},
                  .shown = Shown::Required,
                  .help = "the number's width in bytes"},
                 {.name = "--endian",
                  .kind = ValueKind::Choice,
                  .choices = {"LE", "BE"},
                  .defaultValue = "LE",
                  .help = "the number's byte order"},
             },
         .help = "writes a number at the address",
         .build = BuildPutNumber},
        {.name = "--put-string",
         .operands = {address,
                      {.kind = ValueKind::Text,
                       .metavar = "TEXT",
                       .help = "the text, as given (UTF-8)"}},
         .options = {{.name = "--nul", .help = "a 00 byte after the text"}},
         .help = "writes the bytes of a text from the address on",
         .build = BuildPutString},
        {.name = "--fill-pattern",
         .operands = {range, hexBytes},
         .help = "repeats a pattern of 1 to 64 bytes over the range",
         .build = BuildFillPattern},
        {.name = "--clear",
         .operands = {range},
         .help = "sets the range back to unwritten: every byte FF",
         .build = BuildClear},
        {.name = "--checksum",
         .operands = {range},
         .options =
             {
                 {.name = "--algorithm",
                  .kind = ValueKind::Text,
                  .choices = AlgorithmWords(),
                  .metavar = "NAME",
                  .shown = Shown::Required,
                  .help = "a catalogue name, a digest or CUSTOM"},
                 {.name = "--store",
                  .kind = ValueKind::Address,
                  .help = "where the value is written into the image"},
                 {.name = "--endian",
                  .kind = ValueKind::Text,
                  .choices = {"BE", "LE"},
                  .need = "BE or LE",
                  .shown = Shown::WithPrevious,
                  .help = "the byte order of the stored value"},
                 // CUSTOM's width counts bits.
                 {.name = "--width",
                  .kind = ValueKind::Text,
                  .metavar = "N",
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "the CRC's width in bits, 1 to 64"},
                 {.name = "--poly",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "the CRC's polynomial"},
                 {.name = "--init",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "the CRC's initial value"},
                 {.name = "--refin",
                  .kind = ValueKind::Text,
                  .choices = {"YES", "NO"},
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "whether input bytes are reflected"},
                 {.name = "--refout",
                  .kind = ValueKind::Text,
                  .choices = {"YES", "NO"},
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "whether the result is reflected"},
                 {.name = "--xorout",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .need = "a value",
                  .shown = Shown::InNote,
                  .help = "what the result is XORed with"},
             },
         .note = "NAME CUSTOM takes {} (N 1 to 64, the values at most N bits)",
         .help = "prints a CRC, checksum or digest of the range, and may store it",
         .build = BuildChecksum},
        {.name = "--compare",
         .operands = {file},
         .options = compareOptions,
         .help = "compares the image with a file loaded as --load loads it",
         .build = BuildCompare},
        {.name = "--export",
         .operands = {file},
         .options =
             {
                 {.name = "--format",
                  .kind = ValueKind::Choice,
                  .choices = ExportFormatNames(),
                  .help = "the file's format; by default what the name's extension says"},
                 {.name = "--range",
                  .kind = ValueKind::Range,
                  .help = "the range exported; by default the written span"},
                 {.name = "--written-only",
                  .formats = FormatsNamed({"HEX", "S", "BIN", "C"}),
                  .help = "only the written bytes of the range"},
                 exportRecordLength[0],
                 {.name = "--hex-addressing",
                  .kind = ValueKind::Choice,
                  .choices = Names(kHexAddressings, &HexAddressingName),
                  .defaultValue = HexAddressingName(HexAddressing::Linear),
                  .formats = {ObjectFormatName(ObjectFormat::IntelHex)},
                  .help = "the HEX base records"},
                 {.name = "--srec-type",
                  .kind = ValueKind::Choice,
                  .choices = Names(kSRecordTypes, &SRecordTypeName),
                  .metavar = "S1|S2|S3|auto",
                  .defaultValue = SRecordTypeName(SRecordType::Auto),
                  .formats = s,
                  .help = "the S-record type; auto by the highest address"},
                 {.name = "--header",
                  .kind = ValueKind::Text,
                  .metavar = "TEXT",
                  .formats = s,
                  .help = "the S0 record's text"},
                 {.name = "--count", .formats = s, .help = "an S5/S6 count record"},
                 {.name = "--start",
                  .kind = ValueKind::Address,
                  .formats = hexAndS,
                  .help = "the start address record"},
                 {.name = "--eol",
                  .kind = ValueKind::Choice,
                  .choices = Names(kLineEnds, &LineEndName),
                  .defaultValue = LineEndName(LineEnd::CrLf),
                  .formats = FormatsNamed({"HEX", "S", "TI-TXT", "C"}),
                  .help = "the line end"},
                 {.name = "--to",
                  .kind = ValueKind::Address,
                  .help = "the file's address of the range's first byte"},
                 {.name = "--lanes",
                  .kind = ValueKind::Choice,
                  .choices = Numbers(kLaneCounts),
                  .defaultValue = "1",
                  .formats = FormatsNamed({"HEX", "S", "BIN"}),
                  .help = "splits the bytes into this many files"},
                 {.name = "--lane-width",
                  .kind = ValueKind::Choice,
                  .choices = Numbers(kLaneWidths),
                  .defaultValue = "1",
                  .formats = FormatsNamed({"HEX", "S", "BIN"}),
                  .shown = Shown::InsidePrevious,
                  .help = "bytes a lane takes in turn"},
                 {.name = "--swap",
                  .kind = ValueKind::Choice,
                  .choices = Numbers(kSwapWidths),
                  .defaultValue = "1",
                  .formats = FormatsNamed({"HEX", "S", "BIN"}),
                  .help = "reverses the bytes of each word of this size"},
                 {.name = "--verify",
                  .formats = FormatsNamed({"HEX", "S", "BIN", "UF2", "DFU", "TI-TXT"}),
                  .help = "reads each file back and compares it"},
                 {.name = "--family",
                  .kind = ValueKind::Text,
                  .metavar = "ID|NAME",
                  .formats = FormatsNamed({"UF2"}),
                  .help = "UF2: the family every block names"},
                 {.name = "--vid",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .defaultValue = "0483",
                  .formats = FormatsNamed({"DFU"}),
                  .help = "DFU: the suffix's vendor ID"},
                 {.name = "--pid",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .defaultValue = "DF11",
                  .formats = FormatsNamed({"DFU"}),
                  .help = "DFU: the suffix's product ID"},
                 {.name = "--bcd",
                  .kind = ValueKind::Text,
                  .metavar = "HEX",
                  .defaultValue = "0000",
                  .formats = FormatsNamed({"DFU"}),
                  .help = "DFU: the suffix's device release"},
                 {.name = "--alt",
                  .kind = ValueKind::Text,
                  .metavar = "N",
                  .defaultValue = "0",
                  .formats = FormatsNamed({"DFU"}),
                  .help = "DFU: the target's alternate setting, 0 to 255"},
                 {.name = "--target-name",
                  .kind = ValueKind::Text,
                  .metavar = "TEXT",
                  .formats = FormatsNamed({"DFU"}),
                  .help = "DFU: the target's name, at most 254 bytes"},
                 {.name = "--symbol",
                  .kind = ValueKind::Text,
                  .metavar = "NAME",
                  .formats = FormatsNamed({"C"}),
                  .help = "C: the objects' name; by default the file's base name"},
             },
         .help = "writes a file every common reader reads alike",
         .build = BuildExport},
    };
}

// Stores the range as split text, not as numbers. A second call replaces the first range, and
// without a call image stays empty, which is what selects the default range.
void SetImage(Command& command, const std::string& range) {
    command.image = SplitRange(range);
}

// A flag has no value, but every apply function shares one signature so that the table can hold
// them all; hence the unnamed parameter. Calling it twice changes nothing.
void SetStrict(Command& command, const std::string& /*value*/) {
    command.strict = true;
}

void SetJson(Command& command, const std::string& /*value*/) {
    command.json = true;
}

// Sets a flag and adds no Step, so the place of the option among the steps is not kept and has no
// effect on when the command is printed.
void SetPrintCommand(Command& command, const std::string& /*value*/) {
    command.printCommand = true;
}

// The usage lists them in this order: those before the steps on its first
// line, the anywhere ones after STEP..., Help and Version at the end.
constexpr std::array<GlobalOption, 6> kGlobals = {{
    {.name = "--image", .kind = ValueKind::Range, .apply = SetImage, .help = "the image's range"},
    {.name = "--strict", .apply = SetStrict, .help = "a warning fails the run"},
    {.name = "--json",
     .apply = SetJson,
     .help = "prints a JSON report of the run on stdout, and nothing else there"},
    {.name = "--print-command",
     .anywhere = true,
     .apply = SetPrintCommand,
     .help = "prints a command that makes the image again"},
    {.name = "--help",
     .shortName = "-h",
     .action = Command::Action::Help,
     .help = "show this text and exit"},
    {.name = "--version",
     .shortName = "-V",
     .action = Command::Action::Version,
     .help = "show the version and exit"},
}};

} // namespace

// Tells whether the option was given, not whether it has a useful value: one given with an empty
// text counts as present.
bool StepValues::Has(std::string_view option) const {
    return Find(option).has_value();
}

// Searches in the order of given and returns a copy of the first match. For an option that may be
// repeated this is not enough: with --ignore 0-F and --ignore 20-2F it yields "0-F" alone, so code
// that wants both has to walk given itself. An empty optional means not given, which differs from
// an empty text.
std::optional<std::string> StepValues::Find(std::string_view option) const {
    for (const auto& [name, value] : given) {
        if (name == option) {
            return value;
        }
    }
    return std::nullopt;
}

// Looks among this step's options, not its operands, and returns null for a name the step does not
// have. The search is per step because names are reused: --width is a choice of byte counts under
// --put-number and a free text in bits under --checksum. The pointer leads into the options vector
// and is good as long as that vector is unchanged.
const OptionSpec* StepSpec::Option(std::string_view option) const {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [option](const OptionSpec& o) { return o.name == option; });
    return found == options.end() ? nullptr : &*found;
}

// The given value wins, even an empty one, so that the later checks see what was typed; the row's
// default applies when the option is absent. For --save, --record-length 20 yields "20" and no
// option at all yields "10". A name the step does not list yields an empty text rather than an
// error, so it must be spelled exactly as in the row.
std::string StepSpec::ValueOr(const StepValues& values, std::string_view option) const {
    if (std::optional<std::string> value = values.Find(option)) {
        return *value;
    }
    const OptionSpec* row = Option(option);
    return row ? row->defaultValue : std::string();
}

std::span<const StepSpec> BatchSteps() {
    // Built on the first call, and the language makes that initialization happen once even with
    // several threads. The vector is const and lives until the program ends, so the spans, and the
    // row pointers that FindStep and StepSpec::Option hand out, stay valid.
    static const std::vector<StepSpec> steps = MakeSteps();
    return steps;
}

std::span<const GlobalOption> GlobalOptions() {
    // The array is a compile-time constant with static storage, so the span is valid at any
    // moment, even before the step table has been built.
    return kGlobals;
}

// Compares the whole name with regard to case, and returns null for anything that is not a step,
// including global options such as --json and step options such as --range.
const StepSpec* FindStep(std::string_view name) {
    for (const StepSpec& s : BatchSteps()) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// The long and the short name lead to the same row, so a caller handles -h and --help alike. Null
// means that the word is no global option.
const GlobalOption* FindGlobal(std::string_view name) {
    for (const GlobalOption& g : kGlobals) {
        // The short name counts only where there is one. Rows such as --image have none, and
        // without the emptiness check an empty argument would equal that missing name and be taken
        // for --image, the first row.
        if (g.name == name || (!g.shortName.empty() && g.shortName == name)) {
            return &g;
        }
    }
    return nullptr;
}

bool IsStepOption(std::string_view name) {
    // Asks whether at least one step has the option, not which: --range gives true, while --load,
    // a step's own name, and --image, a global option, give false. Both calls of BatchSteps return
    // a span over the same static vector, so begin and end belong together.
    return std::any_of(BatchSteps().begin(), BatchSteps().end(),
                       [name](const StepSpec& s) { return s.Option(name) != nullptr; });
}

std::string_view KindMetavar(ValueKind kind) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a ValueKind is added. The views returned refer to string literals and never
    // dangle.
    switch (kind) {
    case ValueKind::File:
        return "FILE";
    case ValueKind::Range:
        return "FIRST-LAST";
    case ValueKind::Address:
        return "ADDRESS";
    case ValueKind::Byte:
        return "BYTE";
    case ValueKind::Length:
        return "HEX";
    case ValueKind::Offset:
        return "OFFSET";
    // These kinds have no word of their own. A Text row in the table brings its own metavar or
    // choices, a Choice is spelled out by Metavar from its choices, and None takes no value; all
    // three end in the empty view below.
    case ValueKind::None:
    case ValueKind::Text:
    case ValueKind::Choice:
        break;
    }
    return {};
}

// Takes the first source that has something: the row's own metavar, then its choices, then the
// word for its kind. Thus --algorithm shows NAME instead of the whole catalogue although it has
// choices, --endian of --put-number shows LE|BE, and --window shows FIRST-LAST. A row of kind None
// without the other two gives an empty text.
std::string Metavar(const OptionSpec& option) {
    if (!option.metavar.empty()) {
        return option.metavar;
    }
    if (option.choices.empty()) {
        return std::string(KindMetavar(option.kind));
    }
    std::string text;
    for (const std::string& c : option.choices) {
        // The bar goes before every word but the first, which is recognized by text still being
        // empty: "LE" first, then "LE|BE".
        text += (text.empty() ? "" : "|") + c;
    }
    return text;
}

} // namespace quillon::batch
