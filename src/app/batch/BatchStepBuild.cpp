/*
 * Turns the operands and option values given to one step into a typed Step, with a Build function
 * for each kind. A builder that finds a bad value puts the message in error and returns nullopt;
 * the ones that cannot fail leave error alone. Ranges, addresses and offsets stay text: SplitRange
 * only cuts a range in two, so a malformed address is not noticed here. Names, hex values and
 * options that depend on each other are checked here, mostly by the helpers in the unnamed
 * namespace. Operands are read by index without a count check, so their number must be settled
 * before a builder runs.
 */
#include "app/batch/BatchStepBuild.h"

#include "base/AddressText.h"
#include "base/TextCompare.h"
#include "entry/FormatByExtension.h"
#include "entry/ParseChoice.h"
#include "patch/HexBytes.h"
#include "patch/PatchError.h"
#include "patch/Puts.h"
#include "records/DfuSeLayout.h"
#include "records/Uf2Families.h"
#include "sums/ChecksumCatalogue.h"

#include <algorithm>

namespace quillon::batch {

namespace {

// The core's choice of a name a Choice option read: the table's names are the core's.
template <typename Choice, std::size_t N>
Choice Named(const std::array<Choice, N>& choices, const char* (*name)(Choice),
             std::string_view text) {
    // A text that matches no name gives the table's first choice and no error, so a name must be
    // checked before it gets here.
    return ParseChoice(choices, name, text).value_or(choices.front());
}

// An absent option stays nullopt instead of becoming an empty range, so the step can still tell
// "not given" from a range that was typed.
std::optional<RangeText> OptionalRange(const StepValues& values, std::string_view option) {
    const std::optional<std::string> text = values.Find(option);
    return text ? std::optional<RangeText>(SplitRange(*text)) : std::nullopt;
}

// --family's value: a family of the published list by name, or its ID.
std::optional<std::uint32_t> FamilyOf(std::string_view text, std::string& error) {
    // The error is written only on failure; on success the caller's string keeps what it held.
    const std::optional<std::uint32_t> id = ParseUf2Family(text);
    if (!id) {
        error = "--family: " + Quoted(text) +
                " is no UF2 family: a name of the published list (RP2040, RP2350_ARM_S, "
                "RP2350_RISCV, SAMD21, SAMD51, NRF52840, STM32F4, ESP32S2, ...) or an ID of 1 to "
                "8 hex digits";
    }
    return id;
}

// A decimal number from 0 to 255.
std::optional<int> AlternateOf(std::string_view option, std::string_view text, std::string& error) {
    int value = 0;
    // The length limit counts leading zeros: "007" gives 7, but "0007" is refused although its
    // value would fit.
    bool ok = !text.empty() && text.size() <= 3;
    for (const char c : text) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    // Three digits can still be too large: "255" passes, "256" passes the digit test and is
    // refused here.
    if (!ok || value > 255) {
        error = std::string(option) + ": " + Quoted(text) +
                " is not an alternate setting from 0 to 255 (decimal)";
        return std::nullopt;
    }
    return value;
}

// 1 to 4 hex digits, for the DFU suffix's IDs.
std::optional<std::uint16_t> Hex16Of(std::string_view option, std::string_view text,
                                     std::string& error) {
    // With signs not allowed, WithoutHexPrefix never writes to this string; it only fills the
    // parameter. A typed sign stays in the digits and fails the digit test below.
    std::string noSign;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
    std::uint32_t value = 0;
    // The size is taken after the prefix is gone, so "0x0483" counts as four digits. A bare "0x"
    // has no digits at all and fails here as well.
    bool ok = digits && !digits->empty() && digits->size() <= 4;
    for (const char c : digits.value_or("")) {
        const int d = (c >= '0' && c <= '9')   ? c - '0'
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                               : -1;
        // Once false, ok stays false, so one bad character anywhere spoils the whole text.
        ok = ok && d >= 0;
        // Each digit moves the earlier ones up four bits: "1A2" goes 0x1, 0x1A, 0x1A2. The mask
        // turns the -1 of a bad character into F, which does no harm because ok is already false
        // and the value is dropped.
        value = value << 4 | static_cast<std::uint32_t>(d & 0xF);
    }
    if (!ok) {
        error = std::string(option) + ": " + Quoted(text) + " is not 1 to 4 hex digits";
        return std::nullopt;
    }
    // At most four digits were accepted, so the value fits in 16 bits and the cast loses nothing.
    return static_cast<std::uint16_t>(value);
}

// Fills the fields that a load and a compare have in common; SourceStep is LoadStep or
// CompareStep. --as has to be read before --family and --alt, because both are accepted only for
// the format it names. Without --as they are refused, even when the file's name ends in a matching
// extension.
template <typename SourceStep>
std::optional<SourceStep> Source(const StepSpec& row, const StepValues& values,
                                 std::string& error) {
    SourceStep step;
    step.file = values.operands[0];
    step.window = OptionalRange(values, "--window");
    step.offset = values.Find("--offset");
    if (const std::optional<std::string> as = values.Find("--as")) {
        step.as = ParseLoadFormat(*as);
    }
    // Each belongs to the one format that reads it, so that it never goes
    // unheard.
    if (const std::optional<std::string> family = values.Find("--family")) {
        if (!step.as || !TakesFamily(*step.as)) {
            error = std::string(row.name) + ": --family belongs to --as UF2";
            return std::nullopt;
        }
        // The assignment is also the test: an empty result means FamilyOf has already written the
        // message, so nothing is added to it here.
        if (!(step.family = FamilyOf(*family, error))) {
            return std::nullopt;
        }
    }
    if (const std::optional<std::string> alt = values.Find("--alt")) {
        if (!step.as || !TakesAlternate(*step.as)) {
            error = std::string(row.name) + ": --alt belongs to --as DFU";
            return std::nullopt;
        }
        // Tests the optional, not the number in it, so alternate setting 0 is accepted.
        if (!(step.alt = AlternateOf("--alt", *alt, error))) {
            return std::nullopt;
        }
    }
    return step;
}

// The format the name's extension says, when --format is absent.
std::optional<ObjectFormat> FormatOf(const StepSpec& row, const StepValues& values,
                                     std::string_view file, std::string& error) {
    // An explicit --format wins over the extension, so a file called app.hex can be written as
    // BIN.
    if (const std::optional<std::string> given = values.Find("--format")) {
        return Named(kObjectFormats, &ObjectFormatName, *given);
    }
    if (const std::optional<ObjectFormat> byName = FormatByExtension(file)) {
        return byName;
    }
    // The message takes the list of choices from the row's own --format entry, so a row whose
    // builder calls this must have that option.
    error = std::string(row.name) + " needs --format " + Metavar(*row.Option("--format")) +
            ": the name " + Quoted(file) + " does not end in an extension that says it";
    return std::nullopt;
}

// "NAME, NAME, ... or CUSTOM": what an unknown name is told.
std::string AlgorithmNames() {
    // Every name is followed by a comma and a space, so the closing "or" can be added without
    // treating the last name specially. The list comes from the two catalogues, and a new
    // algorithm shows up in the message by itself.
    std::string names;
    for (const auto& list : {ChecksumAlgorithms(), DigestAlgorithms()}) {
        for (const ChecksumAlgorithm& a : list) {
            names += std::string(a.name) + ", ";
        }
    }
    return names + "or " + std::string(kCustomChecksumName);
}

// A value of at most width bits, in hex.
bool CrcValue(std::string_view option, std::string_view text, int width, std::uint64_t& out,
              std::string& error) {
    std::string noSign;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
    // A bare "0x" yields no digits and is sent to the same message as a value that is too wide.
    // The width must be a checked one by now, since it sets the limit.
    const std::optional<std::uint64_t> value =
        digits ? ParseCrcValue(*digits, width) : std::nullopt;
    if (!value) {
        error = std::string(option) + ": " + Quoted(text) +
                " is not 1 to 16 hex digits of at most " + std::to_string(width) + " bits";
        return false;
    }
    out = *value;
    return true;
}

// Letter case does not matter. On any other word out keeps its value, and the caller must go by
// the returned bool.
bool YesNo(std::string_view option, std::string_view text, bool& out, std::string& error) {
    if (EqualsIgnoringCase(text, "YES") || EqualsIgnoringCase(text, "NO")) {
        out = EqualsIgnoringCase(text, "YES");
        return true;
    }
    error = std::string(option) + ": " + Quoted(text) + " is not YES or NO";
    return false;
}

// The options of a CUSTOM algorithm are those the usage's note names.
std::vector<std::string_view> CustomOptions(const StepSpec& row) {
    // Taking the names from the table means that an option newly marked InNote in this row is at
    // once required with CUSTOM and refused without it.
    std::vector<std::string_view> names;
    for (const OptionSpec& o : row.options) {
        if (o.shown == Shown::InNote) {
            names.push_back(o.name);
        }
    }
    return names;
}

// Finds a catalogue algorithm by name, or builds one from the CUSTOM options. --algorithm must
// have been given, since its value is read without a test; BuildChecksum sees to that first.
bool Algorithm(const StepSpec& row, const StepValues& values, ChecksumAlgorithm& out,
               std::string& error) {
    const std::string name = *values.Find("--algorithm");
    const bool isCustom = EqualsIgnoringCase(name, kCustomChecksumName);
    for (std::string_view option : CustomOptions(row)) {
        // One comparison covers both mistakes: an option missing although the algorithm is CUSTOM,
        // and an option given although it is not.
        if (values.Has(option) != isCustom) {
            error = isCustom ? "--algorithm CUSTOM needs " + std::string(option)
                             : std::string(option) + " belongs to --algorithm CUSTOM only";
            return false;
        }
    }
    if (!isCustom) {
        const std::optional<ChecksumAlgorithm> found = FindChecksumAlgorithm(name);
        if (!found) {
            error =
                "--algorithm: unknown name " + Quoted(name) + "; the names are " + AlgorithmNames();
            return false;
        }
        out = *found;
        return true;
    }
    // From here on the CUSTOM options are known to be present, because the loop above refused the
    // step if one was missing. The unchecked reads below depend on it, so each option read here
    // must be marked InNote in the table.
    CrcModel m;
    const std::string width = *values.Find("--width");
    const std::optional<int> bits = ParseCrcWidth(width);
    if (!bits) {
        error = "--width: " + Quoted(width) + " is not a width from 1 to 64";
        return false;
    }
    m.width = *bits;
    // The lambda reads m.width when it is called, so the width has to be stored before the first
    // value is parsed.
    const auto value = [&](std::string_view option, std::uint64_t& into) {
        return CrcValue(option, *values.Find(option), m.width, into, error);
    };
    const auto yesNo = [&](std::string_view option, bool& into) {
        return YesNo(option, *values.Find(option), into, error);
    };
    // The chain stops at the first bad option, so error describes that one and is not overwritten
    // by a later one.
    if (!value("--poly", m.poly) || !value("--init", m.init) || !yesNo("--refin", m.refin) ||
        !yesNo("--refout", m.refout) || !value("--xorout", m.xorout)) {
        return false;
    }
    out = CustomChecksum(m);
    return true;
}

// --store and --endian go together; a digest has its own byte order.
bool Order(ChecksumStep& checksum, const StepValues& values, std::string& error) {
    // Needs checksum.algorithm to be set already, as a digest follows other rules than a checksum:
    // it may have --store alone, and --endian is refused with or without it.
    const std::optional<std::string> endian = values.Find("--endian");
    if (IsDigest(checksum.algorithm)) {
        if (endian) {
            error = "--endian: a digest is stored in its own byte order";
            return false;
        }
        return true;
    }
    // Unequal means exactly one of the two was given; the message then names the one that is
    // missing.
    if (checksum.store.has_value() != endian.has_value()) {
        error = checksum.store ? "--store needs --endian BE|LE" : "--endian needs --store ADDRESS";
        return false;
    }
    // Neither option was given, so nothing is stored and the order keeps its initial value.
    if (!endian) {
        return true;
    }
    if (EqualsIgnoringCase(*endian, "BE") || EqualsIgnoringCase(*endian, "LE")) {
        checksum.order =
            EqualsIgnoringCase(*endian, "BE") ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        return true;
    }
    error = "--endian: " + Quoted(*endian) + " is not BE or LE";
    return false;
}

// Serves --fill and --fill-gaps, whose steps have the same two fields. The data is kept as typed
// and is not parsed here.
template <typename Fill> Fill FillOf(const StepValues& values) {
    Fill fill;
    fill.range = SplitRange(values.operands[0]);
    fill.data = values.operands[1];
    return fill;
}

// HEXBYTES: pairs of hex digits, spaces between them; no 0x, no tabs.
std::optional<std::vector<std::uint8_t>> HexBytesOf(std::string_view step, std::string_view text,
                                                    std::string& error) {
    ParsedHexBytes parsed = ParseHexBytes(text);
    if (parsed.error) {
        error = std::string(step) + ": " + Quoted(text) +
                " is not HEXBYTES: " + HexBytesErrorText(parsed);
        return std::nullopt;
    }
    // The bytes are a member of a local, which a plain return would copy; the move hands the
    // buffer over.
    return std::move(parsed.bytes);
}

// VALUE: hex as every number here, with or without 0x, unsigned, and as
// wide as its width allows.
std::optional<std::uint64_t> NumberOf(std::string_view text, int width, std::string& error) {
    // Never written, as signs are not allowed here. A leading minus stays in the digits, so "-5"
    // is refused as not being unsigned hex.
    std::string noSign;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
    const auto notNumber = [&] {
        error = "--put-number: " + Quoted(text) + " is not a VALUE in hex (unsigned)";
        return std::nullopt;
    };
    if (!digits || digits->empty() || !std::all_of(digits->begin(), digits->end(), IsHexDigit)) {
        return notNumber();
    }
    // Drops leading zeros so that they do not count towards the size limit: "0x0012" leaves "12".
    // For "0000" the search finds nothing and returns npos; min turns that into the length, which
    // gives an empty view instead of an exception from substr.
    const std::string_view significant =
        digits->substr(std::min(digits->find_first_not_of('0'), digits->size()));
    // Sixteen hex digits fill the 64 bits of the result. A longer number is refused before the
    // conversion, where its upper digits could not be held.
    constexpr std::size_t kMaxDigits = 16;
    if (significant.size() > kMaxDigits) {
        error = "--put-number: " + Quoted(text) + " does not fit in " + std::to_string(width) +
                " bytes";
        return std::nullopt;
    }
    const std::uint64_t value = HexValue(significant);
    // The check above only guards the 64-bit conversion; this one applies the step's own width, so
    // with a width of 1 the value 100 gets through there and is left to this test.
    if (const std::optional<PatchRefusal> refusal = CheckNumber(value, width)) {
        error = "--put-number: " + refusal->reason;
        return std::nullopt;
    }
    return value;
}

} // namespace

// Cuts at the first dash and checks nothing: "100-1FF" gives "100" and "1FF". Without a dash, find
// returns npos and npos + 1 wraps to 0, so both halves are the whole text and "100" stands for the
// one address 100.
RangeText SplitRange(std::string_view range) {
    const std::size_t dash = range.find('-');
    return RangeText{std::string(range.substr(0, dash)), std::string(range.substr(dash + 1))};
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The result is a view into text, so the caller's string must outlive it. Sign is written only
// when one is found, and an empty text comes back as an empty view, not as nullopt; callers that
// need digits test for both.
std::optional<std::string_view> WithoutHexPrefix(std::string_view text, bool signs,
                                                 std::string& sign) {
    // The sign has to go first, since the prefix is looked for at the front: "-0x10" gives the
    // sign "-" and the digits "10".
    if (signs && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = std::string(1, text.front());
        text.remove_prefix(1);
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        // Nothing after the prefix is an error of its own, which keeps "0x" from passing as an
        // empty number.
        if (text.empty()) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<Step> BuildLoad(const StepSpec& row, const StepValues& values, std::string& error) {
    std::optional<LoadStep> load = Source<LoadStep>(row, values, error);
    if (!load) {
        return std::nullopt;
    }
    return *load;
}

std::optional<Step> BuildCompare(const StepSpec& row, const StepValues& values,
                                 std::string& error) {
    std::optional<CompareStep> found = Source<CompareStep>(row, values, error);
    if (!found) {
        return std::nullopt;
    }
    CompareStep& compare = *found;
    // --ignore may be given several times, so the whole list of given options is walked; Find
    // yields a single value. The ranges keep the order of that list, and overlapping or repeated
    // ones are not merged.
    for (const auto& [name, value] : values.given) {
        if (name == "--ignore") {
            compare.ignore.push_back(SplitRange(value));
        }
    }
    return compare;
}

// Row and error go unused because nothing is checked here; the parameters stay so that all
// builders have one signature.
std::optional<Step> BuildFill(const StepSpec& /*row*/, const StepValues& values,
                              std::string& /*error*/) {
    return FillOf<FillStep>(values);
}

// The same operands as --fill; only the type of the step tells the two apart later on.
std::optional<Step> BuildFillGaps(const StepSpec& /*row*/, const StepValues& values,
                                  std::string& /*error*/) {
    return FillOf<FillGapsStep>(values);
}

std::optional<Step> BuildClear(const StepSpec& /*row*/, const StepValues& values,
                               std::string& /*error*/) {
    return ClearStep{SplitRange(values.operands[0])};
}

std::optional<Step> BuildSum(const StepSpec& /*row*/, const StepValues& values,
                             std::string& /*error*/) {
    return SumStep{SplitRange(values.operands[0])};
}

// Unlike the range of --sum, the operand is passed on whole, without being split.
std::optional<Step> BuildDump(const StepSpec& /*row*/, const StepValues& values,
                              std::string& /*error*/) {
    return DumpStep{values.operands[0]};
}

std::optional<Step> BuildMap(const StepSpec& /*row*/, const StepValues& /*values*/,
                             std::string& /*error*/) {
    return MapStep{};
}

std::optional<Step> BuildSave(const StepSpec& row, const StepValues& values, std::string& error) {
    SaveStep save;
    save.file = values.operands[0];
    save.range = OptionalRange(values, "--range");
    save.recordLength = row.ValueOr(values, "--record-length");
    // The boot loaders' containers are exports: they hold the written bytes
    // only, which a save of a range does not.
    if (const std::optional<ExportFormat> container = ExportFormatByExtension(save.file);
        container && !values.Has("--format")) {
        // Tested before FormatOf so that the user is pointed to --export and not merely told that
        // the extension is unknown. An explicit --format skips this: the name then no longer
        // decides anything.
        error = "--save writes BIN, HEX or S files; " + Quoted(save.file) + " names a " +
                ExportFormatName(*container) + " file, which --export " + Quoted(save.file) +
                " writes";
        return std::nullopt;
    }
    const std::optional<ObjectFormat> format = FormatOf(row, values, save.file, error);
    if (!format) {
        return std::nullopt;
    }
    save.format = *format;
    return save;
}

std::optional<Step> BuildYsm(const StepSpec& row, const StepValues& values, std::string& error) {
    YsmStep ysm;
    ysm.file = values.operands[0];
    ysm.range = OptionalRange(values, "--range");
    const std::optional<std::string> method = values.Find("--method");
    // The method has no default, as it cannot be told from the file's name.
    if (!method) {
        error = std::string(row.name) + " needs --method " + Metavar(*row.Option("--method"));
        return std::nullopt;
    }
    ysm.method = Named(kSumMethods, &SumMethodName, *method);
    return ysm;
}

std::optional<Step> BuildChecksum(const StepSpec& row, const StepValues& values,
                                  std::string& error) {
    ChecksumStep checksum;
    checksum.range = SplitRange(values.operands[0]);
    // The address stays optional text. Whether it may stand without --endian depends on the
    // algorithm, which is why Order decides that afterwards.
    checksum.store = values.Find("--store");
    if (!values.Has("--algorithm")) {
        error = "--checksum needs --algorithm NAME";
        return std::nullopt;
    }
    // Algorithm must run first: it fills the field by which Order recognises a digest. The || also
    // keeps Order from running on an algorithm that was not found.
    if (!Algorithm(row, values, checksum.algorithm, error) || !Order(checksum, values, error)) {
        return std::nullopt;
    }
    return checksum;
}

// An export has two kinds of format: writeAs for those that ExportFormat knows, and format for the
// object formats that --save writes too. Exactly one of them is chosen, and FormatName then gives
// its name for the checks that follow.
std::optional<Step> BuildExport(const StepSpec& row, const StepValues& values, std::string& error) {
    ExportStep e;
    e.file = values.operands[0];
    const std::optional<std::string> given = values.Find("--format");
    if (given) {
        e.writeAs = ParseExportFormat(*given);
    } else {
        e.writeAs = ExportFormatByExtension(e.file);
    }
    // Also reached when --format was given but names no ExportFormat; FormatOf then reads the same
    // value as an object format.
    if (!e.writeAs) {
        const std::string_view name = e.file;
        // A .txt name gets a message of its own, as the general one would not mention TI-TXT. The
        // name must be longer than the extension.
        if (!given && name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".txt")) {
            error = std::string(row.name) + " needs --format for " + Quoted(e.file) +
                    ": a .txt name says no format (--format TI-TXT writes TI-TXT)";
            return std::nullopt;
        }
        const std::optional<ObjectFormat> format = FormatOf(row, values, e.file, error);
        if (!format) {
            return std::nullopt;
        }
        e.format = *format;
    }
    if (values.Has("--lane-width") && !values.Has("--lanes")) {
        error = "--lane-width needs --lanes " + Metavar(*row.Option("--lanes"));
        return std::nullopt;
    }
    // Options of some formats only, so that a choice never goes unheard.
    for (const OptionSpec& o : row.options) {
        // An empty formats list means that the option suits every format. The loop needs the
        // format to be settled, so it must stay below the choice above.
        if (values.Has(o.name) && !o.formats.empty() &&
            std::find(o.formats.begin(), o.formats.end(), e.FormatName()) == o.formats.end()) {
            const std::string format = e.FormatName();
            error = std::string(o.name) + " does not belong to " + (format == "S" ? "an " : "a ") +
                    format + " export";
            return std::nullopt;
        }
    }
    e.range = OptionalRange(values, "--range");
    e.writtenOnly = values.Has("--written-only");
    e.recordLength = row.ValueOr(values, "--record-length");
    // When the option is absent the row supplies a default, which goes through the same name
    // lookup as a typed value.
    e.hexAddressing =
        Named(kHexAddressings, &HexAddressingName, row.ValueOr(values, "--hex-addressing"));
    e.sRecordType = Named(kSRecordTypes, &SRecordTypeName, row.ValueOr(values, "--srec-type"));
    e.header = values.Find("--header");
    e.count = values.Has("--count");
    e.start = values.Find("--start");
    e.lineEnd = Named(kLineEnds, &LineEndName, row.ValueOr(values, "--eol"));
    e.to = values.Find("--to");
    // std::stoi throws on text that does not start with a number, so these values and their
    // defaults must be known to be numeric by now.
    e.lanes = std::stoi(row.ValueOr(values, "--lanes"));
    e.laneWidth = std::stoi(row.ValueOr(values, "--lane-width"));
    e.swap = std::stoi(row.ValueOr(values, "--swap"));
    e.verify = values.Has("--verify");
    if (const std::optional<std::string> family = values.Find("--family")) {
        if (!(e.family = FamilyOf(*family, error))) {
            return std::nullopt;
        }
    }
    const std::optional<std::uint16_t> vid = Hex16Of("--vid", row.ValueOr(values, "--vid"), error);
    // Each ID is parsed only if the one before it was good. So error keeps the first failure, and
    // a value in alt proves that the other three have one too, which makes the single test below
    // enough.
    const std::optional<std::uint16_t> pid =
        vid ? Hex16Of("--pid", row.ValueOr(values, "--pid"), error) : std::nullopt;
    const std::optional<std::uint16_t> bcd =
        pid ? Hex16Of("--bcd", row.ValueOr(values, "--bcd"), error) : std::nullopt;
    const std::optional<int> alt =
        bcd ? AlternateOf("--alt", row.ValueOr(values, "--alt"), error) : std::nullopt;
    if (!alt) {
        return std::nullopt;
    }
    e.vid = *vid;
    e.pid = *pid;
    e.bcd = *bcd;
    e.alt = *alt;
    e.targetName = values.Find("--target-name");
    // The limit is on bytes, not characters, so a name with multi-byte characters reaches it
    // sooner.
    if (e.targetName && e.targetName->size() > dfuse::kMaxNameBytes) {
        error = "--target-name: " + std::to_string(e.targetName->size()) +
                " bytes; a DfuSe target's name holds at most 254";
        return std::nullopt;
    }
    e.symbol = values.Find("--symbol").value_or("");
    // Asks whether the option was given, not whether the symbol is empty, so that an explicitly
    // empty name is checked as well.
    if (values.Has("--symbol") && !IsCSymbol(e.symbol)) {
        error = "--symbol: " + Quoted(e.symbol) + " is not a C identifier, or is a C keyword";
        return std::nullopt;
    }
    return e;
}

std::optional<Step> BuildPut(const StepSpec& row, const StepValues& values, std::string& error) {
    std::optional<std::vector<std::uint8_t>> bytes =
        HexBytesOf(row.name, values.operands[1], error);
    if (!bytes) {
        return std::nullopt;
    }
    // The address is passed on as typed; only the bytes are parsed here.
    return PutStep{values.operands[0], std::move(*bytes)};
}

std::optional<Step> BuildPutNumber(const StepSpec& row, const StepValues& values,
                                   std::string& error) {
    const std::optional<std::string> width = values.Find("--width");
    if (!width) {
        error = std::string(row.name) + " needs --width " + Metavar(*row.Option("--width"));
        return std::nullopt;
    }
    PutNumberStep put;
    put.address = values.operands[0];
    // The width is converted before the value because NumberOf needs it to decide whether the
    // value fits.
    put.width = std::stoi(*width);
    const std::optional<std::uint64_t> value = NumberOf(values.operands[1], put.width, error);
    if (!value) {
        return std::nullopt;
    }
    put.value = *value;
    // Anything but BE means little-endian, so a wrong word would not be noticed at this point.
    put.order = EqualsIgnoringCase(row.ValueOr(values, "--endian"), "BE") ? ByteOrder::BigEndian
                                                                          : ByteOrder::LittleEndian;
    return put;
}

std::optional<Step> BuildPutString(const StepSpec& row, const StepValues& values,
                                   std::string& error) {
    PutStringStep put{values.operands[0], values.operands[1], values.Has("--nul")};
    // With --nul an empty text still writes one byte, so only the combination that writes nothing
    // is refused.
    if (put.text.empty() && !put.nul) {
        error =
            std::string(row.name) + ": an empty TEXT writes nothing (give --nul for one 00 byte)";
        return std::nullopt;
    }
    return put;
}

std::optional<Step> BuildFillPattern(const StepSpec& row, const StepValues& values,
                                     std::string& error) {
    std::optional<std::vector<std::uint8_t>> pattern =
        HexBytesOf(row.name, values.operands[1], error);
    if (!pattern) {
        return std::nullopt;
    }
    // The limit counts parsed bytes, not typed characters, so the test has to follow the parsing:
    // "AA 55" counts as 2.
    if (pattern->size() > kMaxPatternBytes) {
        error = std::string(row.name) + ": a pattern has 1 to " + std::to_string(kMaxPatternBytes) +
                " bytes, not " + std::to_string(pattern->size());
        return std::nullopt;
    }
    return FillPatternStep{SplitRange(values.operands[0]), std::move(*pattern)};
}

} // namespace quillon::batch
