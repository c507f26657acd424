#include "app/batch/BatchStepBuild.h"

#include "base/AddressText.h"
#include "base/TextCompare.h"
#include "entry/FormatByExtension.h"
#include "entry/ParseChoice.h"
#include "patch/HexBytes.h"
#include "patch/PatchError.h"
#include "patch/Puts.h"
#include "sums/ChecksumCatalogue.h"

#include <algorithm>

namespace quillon::batch {

namespace {

// The core's choice of a name a Choice option read: the table's names are the core's.
template <typename Choice, std::size_t N>
Choice Named(const std::array<Choice, N>& choices, const char* (*name)(Choice),
             std::string_view text) {
    return ParseChoice(choices, name, text).value_or(choices.front());
}

std::optional<RangeText> OptionalRange(const StepValues& values, std::string_view option) {
    const std::optional<std::string> text = values.Find(option);
    return text ? std::optional<RangeText>(SplitRange(*text)) : std::nullopt;
}

template <typename SourceStep> SourceStep Source(const StepValues& values) {
    SourceStep step;
    step.file = values.operands[0];
    step.window = OptionalRange(values, "--window");
    step.offset = values.Find("--offset");
    if (const std::optional<std::string> as = values.Find("--as")) {
        step.as = ParseLoadFormat(*as);
    }
    return step;
}

// The format the name's extension says, when --format is absent.
std::optional<ObjectFormat> FormatOf(const StepSpec& spec, const StepValues& values,
                                     std::string_view file, std::string& error) {
    if (const std::optional<std::string> given = values.Find("--format")) {
        return Named(kObjectFormats, &ObjectFormatName, *given);
    }
    if (const std::optional<ObjectFormat> byName = FormatByExtension(file)) {
        return byName;
    }
    error = std::string(spec.name) + " needs --format " + Metavar(*spec.Option("--format")) +
            ": the name " + Quoted(file) + " does not end in an extension that says it";
    return std::nullopt;
}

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

// A value of at most width bits, in hex.
bool CrcValue(std::string_view option, std::string_view text, int width, std::uint64_t& out,
              std::string& error) {
    std::string noSign;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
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

bool YesNo(std::string_view option, std::string_view text, bool& out, std::string& error) {
    if (EqualsIgnoringCase(text, "YES") || EqualsIgnoringCase(text, "NO")) {
        out = EqualsIgnoringCase(text, "YES");
        return true;
    }
    error = std::string(option) + ": " + Quoted(text) + " is not YES or NO";
    return false;
}

// The options of a CUSTOM algorithm are those the usage's note names.
std::vector<std::string_view> CustomOptions(const StepSpec& spec) {
    std::vector<std::string_view> names;
    for (const OptionSpec& o : spec.options) {
        if (o.shown == Shown::InNote) {
            names.push_back(o.name);
        }
    }
    return names;
}

bool Algorithm(const StepSpec& spec, const StepValues& values, ChecksumAlgorithm& out,
               std::string& error) {
    const std::string name = *values.Find("--algorithm");
    const bool isCustom = EqualsIgnoringCase(name, kCustomChecksumName);
    for (std::string_view option : CustomOptions(spec)) {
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
    CrcModel m;
    const std::string width = *values.Find("--width");
    const std::optional<int> bits = ParseCrcWidth(width);
    if (!bits) {
        error = "--width: " + Quoted(width) + " is not a width from 1 to 64";
        return false;
    }
    m.width = *bits;
    const auto value = [&](std::string_view option, std::uint64_t& into) {
        return CrcValue(option, *values.Find(option), m.width, into, error);
    };
    const auto yesNo = [&](std::string_view option, bool& into) {
        return YesNo(option, *values.Find(option), into, error);
    };
    if (!value("--poly", m.poly) || !value("--init", m.init) || !yesNo("--refin", m.refin) ||
        !yesNo("--refout", m.refout) || !value("--xorout", m.xorout)) {
        return false;
    }
    out = CustomChecksum(m);
    return true;
}

// --store and --endian go together; a digest has its own byte order.
bool Order(ChecksumStep& checksum, const StepValues& values, std::string& error) {
    const std::optional<std::string> endian = values.Find("--endian");
    if (IsDigest(checksum.algorithm)) {
        if (endian) {
            error = "--endian: a digest is stored in its own byte order";
            return false;
        }
        return true;
    }
    if (checksum.store.has_value() != endian.has_value()) {
        error = checksum.store ? "--store needs --endian BE|LE" : "--endian needs --store ADDRESS";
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
    error = "--endian: " + Quoted(*endian) + " is not BE or LE";
    return false;
}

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
    return std::move(parsed.bytes);
}

// VALUE: hex as every number here, with or without 0x, unsigned, and as
// wide as its width allows.
std::optional<std::uint64_t> NumberOf(std::string_view text, int width, std::string& error) {
    std::string noSign;
    const std::optional<std::string_view> digits = WithoutHexPrefix(text, false, noSign);
    const auto notNumber = [&] {
        error = "--put-number: " + Quoted(text) + " is not a VALUE in hex (unsigned)";
        return std::nullopt;
    };
    if (!digits || digits->empty() || !std::all_of(digits->begin(), digits->end(), IsHexDigit)) {
        return notNumber();
    }
    const std::string_view significant =
        digits->substr(std::min(digits->find_first_not_of('0'), digits->size()));
    constexpr std::size_t kMaxDigits = 16;
    if (significant.size() > kMaxDigits) {
        error = "--put-number: " + Quoted(text) + " does not fit in " + std::to_string(width) +
                " bytes";
        return std::nullopt;
    }
    const std::uint64_t value = HexValue(significant);
    if (const std::optional<PatchRefusal> refusal = CheckNumber(value, width)) {
        error = "--put-number: " + refusal->reason;
        return std::nullopt;
    }
    return value;
}

} // namespace

RangeText SplitRange(std::string_view range) {
    const std::size_t dash = range.find('-');
    return RangeText{std::string(range.substr(0, dash)), std::string(range.substr(dash + 1))};
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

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

std::optional<Step> BuildLoad(const StepSpec& /*spec*/, const StepValues& values,
                              std::string& /*error*/) {
    return Source<LoadStep>(values);
}

std::optional<Step> BuildCompare(const StepSpec& /*spec*/, const StepValues& values,
                                 std::string& /*error*/) {
    auto compare = Source<CompareStep>(values);
    for (const auto& [name, value] : values.given) {
        if (name == "--ignore") {
            compare.ignore.push_back(SplitRange(value));
        }
    }
    return compare;
}

std::optional<Step> BuildFill(const StepSpec& /*spec*/, const StepValues& values,
                              std::string& /*error*/) {
    return FillOf<FillStep>(values);
}

std::optional<Step> BuildFillGaps(const StepSpec& /*spec*/, const StepValues& values,
                                  std::string& /*error*/) {
    return FillOf<FillGapsStep>(values);
}

std::optional<Step> BuildClear(const StepSpec& /*spec*/, const StepValues& values,
                               std::string& /*error*/) {
    return ClearStep{SplitRange(values.operands[0])};
}

std::optional<Step> BuildSum(const StepSpec& /*spec*/, const StepValues& values,
                             std::string& /*error*/) {
    return SumStep{SplitRange(values.operands[0])};
}

std::optional<Step> BuildDump(const StepSpec& /*spec*/, const StepValues& values,
                              std::string& /*error*/) {
    return DumpStep{values.operands[0]};
}

std::optional<Step> BuildMap(const StepSpec& /*spec*/, const StepValues& /*values*/,
                             std::string& /*error*/) {
    return MapStep{};
}

std::optional<Step> BuildSave(const StepSpec& spec, const StepValues& values, std::string& error) {
    SaveStep save;
    save.file = values.operands[0];
    save.range = OptionalRange(values, "--range");
    save.recordLength = spec.ValueOr(values, "--record-length");
    const std::optional<ObjectFormat> format = FormatOf(spec, values, save.file, error);
    if (!format) {
        return std::nullopt;
    }
    save.format = *format;
    return save;
}

std::optional<Step> BuildYsm(const StepSpec& spec, const StepValues& values, std::string& error) {
    YsmStep ysm;
    ysm.file = values.operands[0];
    ysm.range = OptionalRange(values, "--range");
    const std::optional<std::string> method = values.Find("--method");
    if (!method) {
        error = std::string(spec.name) + " needs --method " + Metavar(*spec.Option("--method"));
        return std::nullopt;
    }
    ysm.method = Named(kSumMethods, &SumMethodName, *method);
    return ysm;
}

std::optional<Step> BuildChecksum(const StepSpec& spec, const StepValues& values,
                                  std::string& error) {
    ChecksumStep checksum;
    checksum.range = SplitRange(values.operands[0]);
    checksum.store = values.Find("--store");
    if (!values.Has("--algorithm")) {
        error = "--checksum needs --algorithm NAME";
        return std::nullopt;
    }
    if (!Algorithm(spec, values, checksum.algorithm, error) || !Order(checksum, values, error)) {
        return std::nullopt;
    }
    return checksum;
}

std::optional<Step> BuildExport(const StepSpec& spec, const StepValues& values,
                                std::string& error) {
    ExportStep e;
    e.file = values.operands[0];
    const std::optional<ObjectFormat> format = FormatOf(spec, values, e.file, error);
    if (!format) {
        return std::nullopt;
    }
    e.format = *format;
    if (values.Has("--lane-width") && !values.Has("--lanes")) {
        error = "--lane-width needs --lanes " + Metavar(*spec.Option("--lanes"));
        return std::nullopt;
    }
    // Options of some formats only, so that a choice never goes unheard.
    for (const OptionSpec& o : spec.options) {
        if (values.Has(o.name) && !o.formats.empty() &&
            std::find(o.formats.begin(), o.formats.end(), ObjectFormatName(e.format)) ==
                o.formats.end()) {
            error = std::string(o.name) + " does not belong to a " + ObjectFormatName(e.format) +
                    " export";
            return std::nullopt;
        }
    }
    e.range = OptionalRange(values, "--range");
    e.writtenOnly = values.Has("--written-only");
    e.recordLength = spec.ValueOr(values, "--record-length");
    e.hexAddressing =
        Named(kHexAddressings, &HexAddressingName, spec.ValueOr(values, "--hex-addressing"));
    e.sRecordType = Named(kSRecordTypes, &SRecordTypeName, spec.ValueOr(values, "--srec-type"));
    e.header = values.Find("--header");
    e.count = values.Has("--count");
    e.start = values.Find("--start");
    e.lineEnd = Named(kLineEnds, &LineEndName, spec.ValueOr(values, "--eol"));
    e.to = values.Find("--to");
    e.lanes = std::stoi(spec.ValueOr(values, "--lanes"));
    e.laneWidth = std::stoi(spec.ValueOr(values, "--lane-width"));
    e.swap = std::stoi(spec.ValueOr(values, "--swap"));
    e.verify = values.Has("--verify");
    return e;
}

std::optional<Step> BuildPut(const StepSpec& spec, const StepValues& values, std::string& error) {
    std::optional<std::vector<std::uint8_t>> bytes =
        HexBytesOf(spec.name, values.operands[1], error);
    if (!bytes) {
        return std::nullopt;
    }
    return PutStep{values.operands[0], std::move(*bytes)};
}

std::optional<Step> BuildPutNumber(const StepSpec& spec, const StepValues& values,
                                   std::string& error) {
    const std::optional<std::string> width = values.Find("--width");
    if (!width) {
        error = std::string(spec.name) + " needs --width " + Metavar(*spec.Option("--width"));
        return std::nullopt;
    }
    PutNumberStep put;
    put.address = values.operands[0];
    put.width = std::stoi(*width);
    const std::optional<std::uint64_t> value = NumberOf(values.operands[1], put.width, error);
    if (!value) {
        return std::nullopt;
    }
    put.value = *value;
    put.order = EqualsIgnoringCase(spec.ValueOr(values, "--endian"), "BE")
                    ? ByteOrder::BigEndian
                    : ByteOrder::LittleEndian;
    return put;
}

std::optional<Step> BuildPutString(const StepSpec& spec, const StepValues& values,
                                   std::string& error) {
    PutStringStep put{values.operands[0], values.operands[1], values.Has("--nul")};
    if (put.text.empty() && !put.nul) {
        error =
            std::string(spec.name) + ": an empty TEXT writes nothing (give --nul for one 00 byte)";
        return std::nullopt;
    }
    return put;
}

std::optional<Step> BuildFillPattern(const StepSpec& spec, const StepValues& values,
                                     std::string& error) {
    std::optional<std::vector<std::uint8_t>> pattern =
        HexBytesOf(spec.name, values.operands[1], error);
    if (!pattern) {
        return std::nullopt;
    }
    if (pattern->size() > kMaxPatternBytes) {
        error = std::string(spec.name) + ": a pattern has 1 to " +
                std::to_string(kMaxPatternBytes) + " bytes, not " + std::to_string(pattern->size());
        return std::nullopt;
    }
    return FillPatternStep{SplitRange(values.operands[0]), std::move(*pattern)};
}

} // namespace quillon::batch
