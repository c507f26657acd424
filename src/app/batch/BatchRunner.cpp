#include "app/batch/BatchRunner.h"

#include "app/batch/BatchReport.h"
#include "base/AddressText.h"
#include "base/Message.h"
#include "compare/CompareText.h"
#include "compare/FileCompare.h"
#include "entry/FieldChecks.h"
#include "entry/FieldErrorDetail.h"
#include "export/Exporter.h"
#include "image/DumpLines.h"
#include "image/SharedState.h"
#include "load/InputBytes.h"
#include "load/LoadOutcomeText.h"
#include "load/ObjectFileLoader.h"
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "records/Uf2Families.h"
#include "save/HexReadingRisk.h"
#include "save/SafeFile.h"
#include "save/Writers.h"
#include "steps/CommandPrinter.h"
#include "sums/Checksum.h"
#include "sums/ChecksumStore.h"
#include "sums/ClearRange.h"
#include "sums/FillGaps.h"
#include "sums/FillRange.h"
#include "sums/SumValues.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

#ifndef QUILLON_VERSION
// Streamed right after the program name, so a build that defines it must give a string literal.
#define QUILLON_VERSION "unknown"
#endif

namespace quillon::batch {

namespace {

constexpr std::string_view kProgram = "quillon-batch";
constexpr const char* kBringThemIn = " (--image, --window or --offset can bring them in)";
constexpr std::int64_t kDefaultImageLast = 0x7FFFF;
// A SUM file alone has no records; BIN does not look at the length.
constexpr const char* kNoRecordLength = "";
// A load over another can overlap at every record: the first few say enough.
constexpr std::size_t kMaxOverlapWarnings = 20;
// Standard input is read whole before it is loaded, at most this many times
// the image's size and kInputMargin more: room for a HEX or S-record text of
// the whole image (about three characters a byte) and for what an ELF file
// carries beside its sections.
constexpr std::int64_t kInputPerImageByte = 4;
constexpr std::int64_t kInputMargin = std::int64_t{64} << 20;

bool WritesStandardOutput(const Command& command) {
    return std::any_of(command.steps.begin(), command.steps.end(),
                       [](const Step& s) { return StreamOf(s).writes; });
}

// FILE:LINE or FILE:FIRST-LAST for a load (FILE alone without lines),
// "fill" for a fill.
std::string SourceText(const WrittenRanges& written, SourceId id, std::uint32_t firstLine,
                       std::uint32_t lastLine) {
    const WriteSource& source = written.Source(id);
    switch (source.kind) {
    case SourceKind::Fill:
        return "fill";
    case SourceKind::File:
        if (firstLine == 0) {
            return source.name;
        }
        return source.name + ':' + std::to_string(firstLine) +
               (lastLine > firstLine ? '-' + std::to_string(lastLine) : std::string());
    case SourceKind::Pattern:
    case SourceKind::Operation:
        return source.name;
    }
    return source.name;
}

// The written ranges with those that touch joined, whatever wrote them.
template <typename OnRange> void ForEachMergedRange(const WrittenRanges& written, OnRange&& on) {
    // Relies on the ranges being in ascending order, because each is compared only with its
    // predecessor. Both ends are inclusive: 0-F, 10-1F and 30-3F come out as 0-1F and 30-3F.
    const std::vector<WrittenRange>& ranges = written.Ranges();
    // No increment here: the inner loop leaves i at the first range that does not touch, which
    // starts the next group.
    for (std::size_t i = 0; i < ranges.size();) {
        const std::int64_t first = ranges[i].first;
        std::int64_t last = ranges[i].last;
        for (++i; i < ranges.size() && ranges[i].first == last + 1; ++i) {
            last = ranges[i].last;
        }
        on(first, last);
    }
}

// A worker's message goes to stderr as "quillon-batch: file:line: text (detail)".
// The report gets the same message in its parts.
class StderrSink : public MessageSink {
  public:
    StderrSink(std::ostream& out, std::ostream& err, BatchReport& report)
        : out_(out), err_(err), report_(report) {}
    void Show(const Message& message) override { Show(message, {}); }
    // With a note after the message, in brackets.
    void Show(const Message& message, std::string_view note) {
        out_.flush(); // keep what was printed before the failure ahead of it
        std::string text = DescribeMessage(message);
        if (!note.empty()) {
            text += " (" + std::string(note) + ')';
        }
        err_ << kProgram << ": " << text << '\n';
        report_.Fail(text, message, note);
        shown_ = true;
    }
    bool shown() const { return shown_; }

  private:
    std::ostream& out_;
    std::ostream& err_;
    BatchReport& report_;
    bool shown_ = false;
};

// A load's messages, held until the load has said how it chose the format.
class HeldMessages : public MessageSink {
  public:
    void Show(const Message& message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

const char* FormatWords(ObjectFormat format) {
    switch (format) {
    case ObjectFormat::Binary:
        return "binary";
    case ObjectFormat::IntelHex:
        return "Intel HEX";
    case ObjectFormat::SRecord:
        return "S-records";
    }
    return "";
}

// The warning for a file the rule loads as binary that begins like one of
// the formats read only when asked for.
std::string LooksLikeText(LoadFormat format) {
    switch (format) {
    case LoadFormat::Uf2:
        return "looks like a UF2 file; loaded as binary (--as UF2 loads its blocks)";
    case LoadFormat::DfuSe:
        return "looks like a DfuSe file; loaded as binary (--as DFU loads its elements)";
    case LoadFormat::TiTxt:
        return "looks like a TI-TXT file; loaded as binary (--as TI-TXT loads its bytes)";
    case LoadFormat::Elf:
        return "looks like an ELF file; loaded as binary (--as ELF loads its sections)";
    case LoadFormat::Binary:
    case LoadFormat::IntelHex:
    case LoadFormat::SRecord:
        break;
    }
    return {};
}

// When the name chose the format and the first bytes say another: the
// words that explain a failure at line 1, or nothing.
std::string NameAndContent(const LoadNotes& notes) {
    if (!notes.formatByName || !notes.format || !notes.contentLooks) {
        return {};
    }
    const std::optional<ObjectFormat> named = ParseObjectFormat(LoadFormatName(*notes.format));
    if (!named) {
        return {};
    }
    const std::string says = std::string("the name says ") + FormatWords(*named);
    if (notes.contentIsElf && *named != ObjectFormat::Binary) {
        return says + ", the content is an ELF file: --as ELF loads its sections";
    }
    if (*named == *notes.contentLooks) {
        return {};
    }
    std::string text = says + ", the content looks like " + FormatWords(*notes.contentLooks);
    if (*notes.contentLooks != ObjectFormat::Binary) {
        text += std::string(": --as ") + ObjectFormatName(*notes.contentLooks) + " reads it so";
    }
    return text;
}

const char* StepOption(const Step& step) {
    return std::visit(
        [](const auto& s) -> const char* {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, LoadStep>) {
                return "--load";
            } else if constexpr (std::is_same_v<T, FillGapsStep>) {
                return "--fill-gaps";
            } else if constexpr (std::is_same_v<T, MapStep>) {
                return "--map";
            } else if constexpr (std::is_same_v<T, FillStep>) {
                return "--fill";
            } else if constexpr (std::is_same_v<T, SumStep>) {
                return "--sum";
            } else if constexpr (std::is_same_v<T, SaveStep>) {
                return "--save";
            } else if constexpr (std::is_same_v<T, YsmStep>) {
                return "--ysm";
            } else if constexpr (std::is_same_v<T, ChecksumStep>) {
                return "--checksum";
            } else if constexpr (std::is_same_v<T, CompareStep>) {
                return "--compare";
            } else if constexpr (std::is_same_v<T, ExportStep>) {
                return "--export";
            } else if constexpr (std::is_same_v<T, PutStep>) {
                return "--put";
            } else if constexpr (std::is_same_v<T, PutNumberStep>) {
                return "--put-number";
            } else if constexpr (std::is_same_v<T, PutStringStep>) {
                return "--put-string";
            } else if constexpr (std::is_same_v<T, FillPatternStep>) {
                return "--fill-pattern";
            } else if constexpr (std::is_same_v<T, ClearStep>) {
                return "--clear";
            } else {
                return "--dump";
            }
        },
        step);
}

// A signed offset as the offset field holds it: a sign only when negative.
std::string OffsetText(std::int64_t offset) {
    return offset < 0 ? '-' + AddressToHex(-offset) : AddressToHex(offset);
}

// The ranges written by the sources from on (those a step added), merged
// where they touch, as a JSON array of ranges.
std::string WrittenSinceJson(const WrittenRanges& written, SourceId from) {
    JsonArray ranges;
    bool open = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (const WrittenRange& r : written.Ranges()) {
        if (r.source == kNoSource || r.source < from) {
            continue;
        }
        if (open && r.first == last + 1) {
            last = r.last;
            continue;
        }
        if (open) {
            ranges.AddJson(RangeJson(first, last));
        }
        open = true;
        first = r.first;
        last = r.last;
    }
    if (open) {
        ranges.AddJson(RangeJson(first, last));
    }
    return ranges.Text();
}

const char* DifferenceKindName(DifferenceKind kind) {
    switch (kind) {
    case DifferenceKind::Differ:
        return "differ";
    case DifferenceKind::OnlyInImage:
        return "only in the image";
    case DifferenceKind::OnlyInFile:
        return "only in the file";
    }
    return "";
}

class Runner {
  public:
    // json: the run's text for people (what would go to out) is left out and
    // out gets the report alone, at the end.
    // A step that writes standard output sends the text for people to err.
    Runner(std::ostream& out, std::ostream& err, bool json, bool streamOut)
        : out_(out), err_(err), json_(json), text_(json        ? noText_
                                                   : streamOut ? err
                                                               : out),
          sink_(text_, err, report_) {}

    int Run(const Command& command) {
        const int status = RunSteps(command);
        if (json_) {
            errno = 0;
            report_.Write(out_, status);
            out_.flush();
            // A script that asked for the report must not take a run whose
            // report it never got for done.
            if (!out_) {
                const int error = errno;
                err_ << kProgram << ": "
                     << DescribeMessage(MakeMessage(MessageKind::WriteError,
                                                    std::string(kStandardStream), 0,
                                                    error != 0 ? std::strerror(error) : ""))
                     << " (--json)\n";
                return kExitStepFailed;
            }
        }
        return status;
    }

  private:
    int RunSteps(const Command& command) {
        strict_ = command.strict;
        if (!CreateTheImage(command)) {
            return kExitStepFailed;
        }
        report_.SetImage(state_.Buffer.First, state_.Buffer.Last);
        for (std::size_t i = 0; i < command.steps.size(); ++i) {
            stepNumber_ = i + 1;
            stepOption_ = StepOption(command.steps[i]);
            report_.BeginStep(stepNumber_, stepOption_);
            if (!std::visit([this](const auto& s) { return Do(s); }, command.steps[i])) {
                return kExitStepFailed;
            }
            if (strict_ && warned_) {
                Failure("--strict: stopped after a warning");
                return kExitStepFailed;
            }
            report_.EndStep();
        }
        if (command.printCommand) {
            const std::string text = CommandOf(state_.Steps);
            text_ << text;
            report_.SetCommand(text);
            if (readInput_) {
                Warn("the command reads standard input (--load -): it makes this image again "
                     "only from the same bytes there");
            }
        }
        return differed_ ? kExitDifferent : kExitSuccess;
    }

    // Every warning of the run goes through here: "quillon-batch: warning: TEXT".
    // Under --strict the run ends after the step that warned, as if it had failed.
    void Warn(std::string_view text) {
        text_.flush();
        err_ << kProgram << ": warning: " << text << '\n';
        report_.Warn(text);
        warned_ = true;
    }

    bool CreateTheImage(const Command& command) {
        stepOption_ = "--image";
        if (!command.image) {
            return state_.NewImage(0, kDefaultImageLast) || FieldFailure(FieldError::OutOfMemory);
        }
        RangeText texts = *command.image;
        AddressRange range;
        if (const auto error = CheckImageFields(texts, range)) {
            return FieldFailure(*error, texts);
        }
        if (!state_.NewImage(range.first, range.last)) {
            return FieldFailure(FieldError::OutOfMemory, texts);
        }
        return true;
    }

    bool FieldFailure(FieldError error) { return Failure(FieldErrorText(error)); }
    // With the values that show what is wrong, where they say more.
    bool FieldFailure(FieldError error, const RangeText& texts) {
        return Failure(FieldErrorText(error), FieldErrorDetail(error, texts, state_.Buffer));
    }

    // A dialog's message, then why in values where known; the last brackets
    // say which step it was.
    bool Failure(const char* text, const std::string& why = {}) {
        text_.flush();
        std::string line = text;
        if (!why.empty()) {
            line += " (" + why + ')';
        }
        line += " (";
        if (stepNumber_ > 0) {
            line += "step " + std::to_string(stepNumber_) + ", ";
        }
        line += std::string(stepOption_) + ')';
        err_ << kProgram << ": " << line << '\n';
        report_.Fail(line, text, why);
        return false;
    }

    // Whether the worker just run succeeded. The flag is cleared again after
    // every step, as the dialogs clear it after every load and save.
    bool WorkerSucceeded() {
        // Either sign counts: the error state, or a message that reached sink_. It must be read
        // before the flag is cleared below, or a failure would be lost.
        const bool ok = !state_.Failed() && !sink_.shown();
        state_.ErrorFlag = kErrorNone;
        return ok;
    }

    bool Do(const LoadStep& step) {
        LoadText texts{step.file, step.window.value_or(WholeImage(state_.Buffer)), step.offset};
        LoadValues values;
        JsonObject& fields = report_.Fields();
        fields.Add("file", step.file);
        if (const auto error = CheckLoadFields(state_.Buffer, texts, values)) {
            return FieldFailure(*error, texts.window);
        }
        fields.AddJson("window", RangeJson(values.windowFirst, values.windowLast))
            .Add("offset", OffsetText(values.offset));
        state_.LoadFilePath = step.file;
        state_.LoadOffset = values.offset;
        // The dialog hands the loader the name without its directory: only the
        // name's extension may choose the format.
        const std::string name = std::filesystem::path(step.file).filename().string();
        const WrittenRanges& written = state_.Written;
        const std::size_t keptBefore = written.Overlaps().size();
        const std::uint64_t countBefore = written.OverlapCount();
        const SourceId sourcesBefore = written.NextSource();
        std::optional<InputBytes> input;
        if (step.file == kStandardStream && !(input = ReadStandardInput())) {
            return false;
        }
        readInput_ = readInput_ || input.has_value();
        HeldMessages held;
        const LoadChoice choice{step.as, step.family, step.alt};
        const LoadNotes notes = input ? LoadInputWith(state_, held, values.windowFirst,
                                                      values.windowLast, *input, choice)
                                      : LoadObjectFileWith(state_, held, values.windowFirst,
                                                           values.windowLast, name, choice);
        ReportLoad(notes, step.as.has_value(), sourcesBefore);
        ShowLoadMessages(held, notes);
        WarnOfLoad(step.file, notes);
        WarnOverlaps(keptBefore, written.OverlapCount() - countBefore);
        if (!WorkerSucceeded()) {
            return false;
        }
        WarnOfLoadDone(step.file, notes);
        return true;
    }

    // A load's messages, the first line's with what the name and the
    // content say where they disagree.
    void ShowLoadMessages(const HeldMessages& held, const LoadNotes& notes) {
        const std::string nameAndContent = NameAndContent(notes);
        for (const Message& m : held.messages) {
            sink_.Show(m, m.line == 1 ? nameAndContent : std::string());
        }
    }

    // What a load of file noticed, told whether it failed or not (--load
    // and --compare alike)...
    void WarnOfLoad(const std::string& file, const LoadNotes& notes) {
        for (const LoadWarning& w : notes.warnings) {
            Warn(LoadWarningText(file, w));
        }
        if (notes.elfLoadedAsBinary) {
            Warn(file + " looks like an ELF file; loaded as binary (--as ELF loads its sections)");
        }
        if (notes.looksLike) {
            Warn(file + " " + LooksLikeText(*notes.looksLike));
        }
    }

    // ... and what it noticed of a load that succeeded.
    void WarnOfLoadDone(const std::string& file, const LoadNotes& notes) {
        if (notes.format == LoadFormat::Binary && !NameAndContent(notes).empty()) {
            Warn(file + ": loaded as binary because of its name; the content looks like " +
                 FormatWords(*notes.contentLooks));
        }
        if (notes.outside.count > 0) {
            // What brings them in: an image that holds them, a window that
            // takes them, an offset that moves them.
            Warn(file + ": " + OutsideText(notes) + " not loaded" + kBringThemIn);
        }
    }

    // Standard input, read to its end, or nothing after its message.
    std::optional<InputBytes> ReadStandardInput() {
        const std::int64_t limit = kInputPerImageByte * state_.Buffer.Size + kInputMargin;
        InputBytes::Failure failure;
        std::optional<InputBytes> input = InputBytes::ReadWhole(STDIN_FILENO, limit, failure);
        if (!input) {
            sink_.Show(MakeMessage(MessageKind::ReadError, std::string(kStandardStream), 0,
                                   failure.tooLong
                                       ? "standard input holds more than " + std::to_string(limit) +
                                             " bytes, four times the image's size and 64 MiB"
                                       : "standard input: " + failure.reason));
        }
        return input;
    }

    // What a load read and placed, whether it succeeded or not.
    void ReportLoad(const LoadNotes& notes, bool as, SourceId sourcesBefore) {
        JsonObject& fields = report_.Fields();
        if (notes.format) {
            fields.Add("format", LoadFormatName(*notes.format))
                .Add("format_by", as                   ? "as"
                                  : notes.formatByName ? "name"
                                                       : "content");
        }
        fields.Add("loaded", notes.loaded);
        ReportWritten(sourcesBefore);
        JsonObject outside;
        outside.Add("count", notes.outside.count);
        if (notes.outside.count > 0) {
            outside.Add("first", OutsideFirstText(notes.outside))
                .Add("last", OutsideLastText(notes.outside));
        }
        fields.Add("outside", outside);
        if (notes.format == LoadFormat::Uf2) {
            JsonArray families;
            for (const std::uint32_t id : notes.uf2.families) {
                JsonObject family;
                family.Add("id", HexDigits(id, 8));
                if (const char* name = Uf2FamilyName(id)) {
                    family.Add("name", name);
                }
                families.Add(family);
            }
            fields.Add("families", families)
                .Add("not_main_flash", notes.uf2.notMainFlash)
                .Add("other_family", notes.uf2.otherFamily);
        }
        if (notes.format == LoadFormat::DfuSe) {
            JsonArray alternates;
            for (const int a : notes.dfu.alternates) {
                alternates.Add(a);
            }
            fields.Add("alternates", alternates).Add("dfu_prefix", !notes.dfu.withoutPrefix);
        }
    }

    // The window and offset are checked as a load checks them, then each
    // ignored range as a SUM range.
    bool Do(const CompareStep& step) {
        LoadText texts{step.file, step.window.value_or(WholeImage(state_.Buffer)), step.offset};
        LoadValues values;
        JsonObject& fields = report_.Fields();
        fields.Add("file", step.file);
        if (const auto error = CheckLoadFields(state_.Buffer, texts, values)) {
            return FieldFailure(*error, texts.window);
        }
        fields.AddJson("window", RangeJson(values.windowFirst, values.windowLast))
            .Add("offset", OffsetText(values.offset));
        FileCompareRequest request;
        request.path = step.file;
        request.name = std::filesystem::path(step.file).filename().string();
        request.windowFirst = values.windowFirst;
        request.windowLast = values.windowLast;
        request.offset = values.offset;
        request.as = step.as;
        request.family = step.family;
        request.alt = step.alt;
        std::optional<InputBytes> input;
        if (step.file == kStandardStream) {
            if (!(input = ReadStandardInput())) {
                return false;
            }
            request.input = &*input;
        }
        JsonArray ignored;
        for (const RangeText& ignore : step.ignore) {
            RangeText range = ignore;
            AddressRange r;
            if (const auto error = CheckSumFields(state_.Buffer, range, r)) {
                return FieldFailure(*error, range);
            }
            request.ignored.push_back({r.first, r.last});
            ignored.AddJson(RangeJson(r.first, r.last));
        }
        fields.Add("ignored", ignored);
        // The file is loaded as --load loads it, and told of as --load tells.
        FileCompare compare;
        HeldMessages held;
        const bool compared = CompareWithFile(state_, held, request, compare);
        ShowLoadMessages(held, compare.notes);
        WarnOfLoad(step.file, compare.notes);
        if (!compared) {
            return false;
        }
        WarnOfLoadDone(step.file, compare.notes);
        JsonArray ranges;
        for (const Difference& d : compare.result.ranges) {
            text_ << DifferenceLine(d, state_.Written, compare.fileWritten, step.file) << '\n';
            if (json_) {
                JsonObject range;
                range.Add("first", AddressToHex(d.first))
                    .Add("last", AddressToHex(d.last))
                    .Add("kind", DifferenceKindName(d.kind));
                if (d.kind != DifferenceKind::OnlyInFile) {
                    range.Add("image", SourcesText(state_.Written, d.first, d.last));
                }
                if (d.kind != DifferenceKind::OnlyInImage) {
                    range.Add("file", SourcesText(compare.fileWritten, d.first, d.last));
                }
                ranges.AddJson(range.Text());
            }
        }
        const std::uint64_t more = compare.result.NotKept();
        if (more > 0) {
            text_ << step.file << ": " << more << " more ranges not listed\n";
        }
        const CompareTotals& t = compare.result.totals;
        if (t.Identical() && state_.Written.Ranges().empty() &&
            compare.fileWritten.Ranges().empty()) {
            // Two images of nothing are no evidence of anything.
            Warn(NothingToCompareText(step.file, values.windowFirst, values.windowLast));
        } else {
            text_ << CompareSummary(t, step.file) << '\n';
        }
        JsonObject summary;
        summary.Add("identical", t.Identical())
            .Add("differ_bytes", t.differBytes)
            .Add("differ_ranges", t.differRanges)
            .Add("only_image_bytes", t.imageOnlyBytes)
            .Add("only_image_ranges", t.imageOnlyRanges)
            .Add("only_file_bytes", t.fileOnlyBytes)
            .Add("only_file_ranges", t.fileOnlyRanges);
        fields.Add("ranges", ranges).Add("not_listed", more).Add("summary", summary);
        differed_ = differed_ || !t.Identical();
        return true;
    }

    // The overlaps a write has just recorded, from the kept ones at index
    // from on; count is how many it recorded in all. The report lists every
    // kept one.
    void WarnOverlaps(std::size_t from, std::uint64_t count) {
        const WrittenRanges& written = state_.Written;
        const std::vector<Overlap>& overlaps = written.Overlaps();
        if (json_) {
            JsonArray kept;
            for (std::size_t i = from; i < overlaps.size(); ++i) {
                const Overlap& o = overlaps[i];
                kept.AddJson(JsonObject()
                                 .Add("first", AddressToHex(o.first))
                                 .Add("last", AddressToHex(o.last))
                                 .Add("new", SourceText(written, o.source, o.firstLine, o.lastLine))
                                 .Add("earlier", SourceText(written, o.earlier, o.earlierFirstLine,
                                                            o.earlierLastLine))
                                 .Text());
            }
            report_.Fields().Add("overlaps", kept).Add("overlap_count", count);
        }
        if (count == 0) {
            return;
        }
        std::uint64_t shown = 0;
        for (std::size_t i = from; i < overlaps.size() && shown < kMaxOverlapWarnings;
             ++i, ++shown) {
            const Overlap& o = overlaps[i];
            Warn(SourceText(written, o.source, o.firstLine, o.lastLine) + ": " +
                 AddressToHex(o.first) + '-' + AddressToHex(o.last) + " written before by " +
                 SourceText(written, o.earlier, o.earlierFirstLine, o.earlierLastLine));
        }
        if (count > shown) {
            Warn(std::to_string(count - shown) + " more overlap" + (count - shown == 1 ? "" : "s") +
                 " not shown");
        }
    }

    // A fill's fields: its range as given (first above last when it wraps)
    // and its byte.
    void ReportFill(const FillValues& values) {
        report_.Fields()
            .AddJson("range", RangeJson(values.first, values.last))
            .Add("byte", HexDigits(static_cast<std::uint64_t>(values.data), 2));
    }

    bool Do(const FillStep& step) {
        FillText texts{step.range, step.data};
        FillValues values;
        if (const auto error = CheckFillFields(state_.Buffer, texts, values)) {
            return FieldFailure(*error, texts.range);
        }
        ReportFill(values);
        WarnIfWrapping(values);
        const SourceId before = state_.Written.NextSource();
        WithOverlapWarnings([&] { StoreBlock(state_, values.first, values.last, values.data); });
        ReportWritten(before);
        return true;
    }

    // The ranges the sources from on wrote. Only for a report: a load of
    // irregular records can leave millions of them.
    void ReportWritten(SourceId from) {
        if (json_) {
            report_.Fields().AddJson("written", WrittenSinceJson(state_.Written, from));
        }
    }

    // A range whose first address is above its last goes round the end of
    // the image, as the fills' own rule says; a typo does the same.
    void WarnIfWrapping(const FillValues& values) {
        // In the default image, a fill from 7FFF0 to F covers 7FFF0-7FFFF and then 0-F, 32 bytes.
        // It is allowed, so this only warns, and does so before the fill.
        if (values.first > values.last) {
            Warn("fill wraps around the end of the image");
        }
    }

    // Runs write, then warns of the overlaps it recorded, as after a load.
    template <typename Write> void WithOverlapWarnings(Write&& write) {
        const std::size_t kept = state_.Written.Overlaps().size();
        const std::uint64_t count = state_.Written.OverlapCount();
        write();
        WarnOverlaps(kept, state_.Written.OverlapCount() - count);
    }

    bool Do(const FillGapsStep& step) {
        FillText texts{step.range, step.data};
        FillValues values;
        if (const auto error = CheckFillFields(state_.Buffer, texts, values)) {
            return FieldFailure(*error, texts.range);
        }
        ReportFill(values);
        WarnIfWrapping(values);
        const SourceId before = state_.Written.NextSource();
        const std::int64_t filled = FillGaps(state_, values.first, values.last, values.data);
        report_.Fields().Add("filled", filled);
        ReportWritten(before);
        return true;
    }

    // The SUM's checks: inside the image, and a first address above the
    // last is refused (a clear that wrapped round the end would undo work).
    bool Do(const ClearStep& step) {
        RangeText texts = step.range;
        AddressRange range;
        if (const auto error = CheckSumFields(state_.Buffer, texts, range)) {
            return FieldFailure(*error, texts);
        }
        const std::int64_t before = state_.Written.BytesWritten();
        ClearRange(state_, range.first, range.last);
        report_.Fields()
            .AddJson("range", RangeJson(range.first, range.last))
            .Add("cleared", before - state_.Written.BytesWritten());
        return true;
    }

    bool Do(const MapStep&) {
        JsonArray ranges;
        ForEachMergedRange(state_.Written, [&](std::int64_t first, std::int64_t last) {
            text_ << AddressToHex(first) << '-' << AddressToHex(last) << '\n';
            if (json_) {
                ranges.AddJson(RangeJson(first, last));
            }
        });
        report_.Fields().Add("ranges", ranges);
        return true;
    }

    bool Do(const SumStep& step) {
        RangeText texts = step.range;
        AddressRange range;
        if (const auto error = CheckSumFields(state_.Buffer, texts, range)) {
            return FieldFailure(*error, texts);
        }
        state_.SumFirstAddr = range.first;
        state_.SumLastAddr = range.last;
        const SumValues v = ComputeSums(state_.Buffer, range.first, range.last);
        text_ << AddressToHex(range.first) << '-' << AddressToHex(range.last) << ' '
              << SumMethodName(SumMethod::Sum8_8) << ' ' << SumText8(v.Sum8_8) << ' '
              << SumMethodName(SumMethod::Sum8_16) << ' ' << SumText16(v.Sum8_16) << ' '
              << SumMethodName(SumMethod::Sum16_16) << ' ' << SumText16(v.Sum16_16) << '\n';
        report_.Fields()
            .AddJson("range", RangeJson(range.first, range.last))
            .AddJson("values", JsonObject()
                                   .Add(SumMethodName(SumMethod::Sum8_8), SumText8(v.Sum8_8))
                                   .Add(SumMethodName(SumMethod::Sum8_16), SumText16(v.Sum8_16))
                                   .Add(SumMethodName(SumMethod::Sum16_16), SumText16(v.Sum16_16))
                                   .Text());
        return true;
    }

    // A save step is the File Save dialog with the fields the step does not
    // name at their defaults: --save writes the object file only, --ysm the
    // SUM file only, with the format BIN, whose record length is not checked.
    bool CheckSave(SaveText texts, SaveValues& values) {
        if (const auto error = CheckSaveFields(state_.Buffer, texts, values)) {
            return FieldFailure(*error, texts.range);
        }
        // The writers are given only the state, the sink and a path, so the range and record
        // length reach them through these fields. They are set only after the check has passed.
        state_.SaveFirstAddr = values.first;
        state_.SaveLastAddr = values.last;
        state_.SaveRecordLength = values.recordLength;
        // Cleared before the writer runs, so that WorkerSucceeded judges this save and nothing
        // earlier.
        state_.ErrorFlag = kErrorNone;
        return true;
    }

    RangeText SaveRange(const std::optional<RangeText>& range) const {
        return range.value_or(WholeImage(state_.Buffer));
    }

    // The one file a save wrote, with its range.
    void ReportSaved(const std::string& file) {
        report_.Fields().AddJson("files",
                                 JsonArray()
                                     .AddJson(JsonObject()
                                                  .Add("file", file)
                                                  .Add("first", AddressToHex(state_.SaveFirstAddr))
                                                  .Add("last", AddressToHex(state_.SaveLastAddr))
                                                  .Text())
                                     .Text());
    }

    bool Do(const SaveStep& step) {
        report_.Fields().Add("file", step.file).Add("format", ObjectFormatName(step.format));
        SaveValues values;
        if (!CheckSave({SaveRange(step.range), step.recordLength, step.file,
                        FileTypeName(FileType::ObjectOnly), ObjectFormatName(step.format),
                        SumMethodName(SumMethod::Sum8_8)},
                       values)) {
            return false;
        }
        switch (values.format) {
        case ObjectFormat::Binary:
            WriteBinFile(state_, sink_, step.file);
            break;
        case ObjectFormat::IntelHex:
            WriteHexFile(state_, sink_, step.file);
            break;
        case ObjectFormat::SRecord:
            WriteSRecordFile(state_, sink_, step.file);
            break;
        }
        const bool ok = WorkerSucceeded();
        if (ok) {
            ReportSaved(step.file);
        }
        if (ok && values.format == ObjectFormat::IntelHex) {
            WarnHexReadingRisk(step.file);
        }
        return ok;
    }

    // The file is as File Save writes it; the warning says where readers part.
    void WarnHexReadingRisk(const std::string& file) {
        for (const HexReadingRisk& risk : FindHexReadingRisks(
                 state_.SaveFirstAddr, state_.SaveLastAddr, state_.SaveRecordLength)) {
            Warn(file + ':' + std::to_string(risk.line) + ": " + HexReadingRiskText(risk.kind));
        }
    }

    static std::int64_t AddressOf(const std::string& text) {
        return HexToAddress(PadAddressText(text));
    }

    bool Do(const ExportStep& step) {
        report_.Fields().Add("file", step.file).Add("format", step.FormatName());
        ExportOptions o;
        if (step.range) {
            RangeText texts = *step.range;
            AddressRange range;
            if (const auto error = CheckSumFields(state_.Buffer, texts, range)) {
                return FieldFailure(*error);
            }
            o.first = range.first;
            o.last = range.last;
        } else if (const auto span = WrittenSpan(state_.Written)) {
            o.first = span->first;
            o.last = span->last;
        } else {
            return Failure("nothing is written yet: give --range FIRST-LAST");
        }
        report_.Fields().AddJson("range", RangeJson(o.first, o.last));
        o.format = step.format;
        o.writtenOnly = step.writtenOnly;
        o.recordLength = static_cast<std::int64_t>(HexValue(step.recordLength));
        o.hexAddressing = step.hexAddressing;
        o.sRecordType = step.sRecordType;
        o.header = step.header;
        o.count = step.count;
        if (step.start) {
            o.start = AddressOf(*step.start);
        }
        o.lineEnd = step.lineEnd;
        if (step.to) {
            o.to = AddressOf(*step.to);
        }
        o.lanes = step.lanes;
        o.laneWidth = step.laneWidth;
        o.swap = step.swap;
        o.verify = step.verify;
        o.writeAs = step.writeAs;
        o.family = step.family;
        o.dfuVendor = step.vid;
        o.dfuProduct = step.pid;
        o.dfuDevice = step.bcd;
        o.dfuAlt = step.alt;
        o.dfuTargetName = step.targetName;
        o.symbol = step.symbol;

        const ExportPlan plan = PlanExport(state_, o, step.file);
        if (!plan.error.empty()) {
            return Failure(plan.error.c_str());
        }
        for (const std::string& warning : plan.warnings) {
            Warn(warning);
        }
        const ExportResult result = WriteExport(state_, plan, sink_);
        JsonArray files;
        for (std::size_t i = 0; i < result.files.size(); ++i) {
            const ExportedFile& f = result.files[i];
            text_ << f.path << ' ' << AddressToHex(f.first) << '-' << AddressToHex(f.last) << '\n';
            JsonObject file;
            file.Add("file", f.path)
                .Add("first", AddressToHex(f.first))
                .Add("last", AddressToHex(f.last))
                .Add("bytes", f.bytes);
            if (i < result.verified.size()) {
                text_ << result.verified[i] << '\n';
                file.Add("verified", true);
            }
            files.AddJson(file.Text());
        }
        report_.Fields().Add("files", files);
        if (!result.error.empty()) {
            return Failure(result.error.c_str());
        }
        return !result.failed;
    }

    bool Do(const YsmStep& step) {
        report_.Fields().Add("file", step.file).Add("method", SumMethodName(step.method));
        SaveValues values;
        if (!CheckSave({SaveRange(step.range), kNoRecordLength, step.file,
                        FileTypeName(FileType::SumOnly), ObjectFormatName(ObjectFormat::Binary),
                        SumMethodName(step.method)},
                       values)) {
            return false;
        }
        WriteSumFile(state_, sink_, step.file, values.method);
        const bool ok = WorkerSucceeded();
        if (ok) {
            ReportSaved(step.file);
        }
        return ok;
    }

    bool Do(const DumpStep& step) {
        std::string text = step.address;
        if (const auto error =
                CheckDumpAddress(state_.Buffer, text, state_.DumpAddress, DumpMove::Show)) {
            const std::string padded = text.empty() ? text : PadAddressText(text);
            return FieldFailure(*error, RangeText{padded, padded});
        }
        JsonArray lines;
        for (const std::string& line : DumpLines(state_.Buffer, state_.DumpAddress)) {
            text_ << line << '\n';
            lines.Add(line);
        }
        report_.Fields().Add("address", AddressToHex(state_.DumpAddress)).Add("lines", lines);
        return true;
    }

    // The range is checked as --sum checks it; the store address before
    // anything is computed, so that a refused store leaves no half-done step.
    bool Do(const ChecksumStep& step) {
        RangeText texts = step.range;
        AddressRange r;
        const ChecksumAlgorithm& algorithm = step.algorithm;
        report_.Fields().Add("algorithm", algorithm.name);
        if (const auto error = CheckSumFields(state_.Buffer, texts, r)) {
            return FieldFailure(*error, texts);
        }
        report_.Fields().AddJson("range", RangeJson(r.first, r.last));
        if (const auto e = CheckChecksumRange(algorithm, r.first, r.last)) {
            return Failure(ChecksumErrorText(*e), ChecksumErrorDetail(*e, r.first, r.last));
        }
        const int width = ChecksumWidth(algorithm);
        std::int64_t storeAddress = 0;
        if (step.store) {
            std::string text = *step.store;
            if (const auto e = CheckStoreAddressField(state_.Buffer, text, width, r.first, r.last,
                                                      storeAddress)) {
                return Failure(StoreErrorText(*e), StoreErrorReason(*e, state_.Buffer, storeAddress,
                                                                    width, r.first, r.last));
            }
        }
        const std::optional<ChecksumResult> result =
            ComputeChecksumResult(state_.Buffer, r.first, r.last, algorithm, step.order);
        if (!result) {
            return Failure("Checksum Error!",
                           "libcrypto cannot compute " + std::string(algorithm.name) + " here");
        }
        text_ << AddressToHex(r.first) << '-' << AddressToHex(r.last) << ' ' << algorithm.name
              << ' ' << result->text << '\n';
        report_.Fields().Add("value", result->text);
        if (step.store) {
            const auto bytes = static_cast<std::int64_t>(result->bytes.size());
            JsonObject stored;
            stored.Add("first", AddressToHex(storeAddress))
                .Add("last", AddressToHex(storeAddress + bytes - 1));
            if (!IsDigest(algorithm)) {
                stored.Add("endian", step.order == ByteOrder::BigEndian ? "BE" : "LE");
            }
            report_.Fields().Add("stored", stored);
            WithOverlapWarnings([&] {
                StoreChecksumBytes(state_, storeAddress, result->bytes, algorithm, step.order,
                                   r.first, r.last);
            });
        }
        return true;
    }

    // A patch's address as its field would complete it.
    static std::int64_t PatchAddress(const std::string& text) {
        return HexToAddress(PadAddressText(text));
    }

    // Runs a patch with the overlap warnings of a write; a refusal is the
    // step's failure, with its reason. On success the report gets the range
    // written.
    template <typename Patch> bool Patched(std::int64_t first, std::int64_t n, Patch&& patch) {
        std::optional<PatchRefusal> refusal;
        WithOverlapWarnings([&] { refusal = patch(); });
        if (refusal) {
            return Failure(PatchErrorText(refusal->error), refusal->reason);
        }
        report_.Fields().AddJson("range", RangeJson(first, first + n - 1));
        return true;
    }

    static std::string BytesText(const std::vector<std::uint8_t>& bytes) {
        std::string text;
        for (const std::uint8_t b : bytes) {
            text += HexDigits(b, 2);
        }
        return text;
    }

    bool Do(const PutStep& step) {
        const std::int64_t address = PatchAddress(step.address);
        report_.Fields().Add("address", AddressToHex(address)).Add("bytes", BytesText(step.bytes));
        return Patched(address, static_cast<std::int64_t>(step.bytes.size()),
                       [&] { return PutBytes(state_, address, step.bytes); });
    }

    bool Do(const PutNumberStep& step) {
        const std::int64_t address = PatchAddress(step.address);
        report_.Fields()
            .Add("address", AddressToHex(address))
            .Add("value", HexDigits(step.value, 2 * step.width))
            .Add("width", step.width)
            .Add("endian", step.order == ByteOrder::BigEndian ? "BE" : "LE");
        return Patched(address, step.width, [&] {
            return PutNumber(state_, address, step.value, step.width, step.order);
        });
    }

    bool Do(const PutStringStep& step) {
        const std::int64_t address = PatchAddress(step.address);
        report_.Fields()
            .Add("address", AddressToHex(address))
            .Add("text", step.text)
            .Add("nul", step.nul);
        const auto n = static_cast<std::int64_t>(step.text.size() + (step.nul ? 1 : 0));
        return Patched(address, n, [&] { return PutString(state_, address, step.text, step.nul); });
    }

    // The range is checked as --sum checks it: a first address above the
    // last is refused, where a fill would wrap.
    bool Do(const FillPatternStep& step) {
        RangeText texts = step.range;
        AddressRange r;
        report_.Fields().Add("pattern", BytesText(step.pattern));
        if (const auto error = CheckSumFields(state_.Buffer, texts, r)) {
            return FieldFailure(*error, texts);
        }
        return Patched(r.first, r.last - r.first + 1,
                       [&] { return FillPattern(state_, r.first, r.last, step.pattern); });
    }

    std::ostream& out_;
    std::ostream& err_;
    bool json_ = false;
    // Where text for people goes nowhere: --json prints the report alone.
    std::ostream noText_{nullptr};
    std::ostream& text_;
    BatchReport report_;
    StderrSink sink_;
    SharedState state_;
    bool differed_ = false;
    std::size_t stepNumber_ = 0;
    const char* stepOption_ = "";
    bool strict_ = false;
    bool warned_ = false;
    bool readInput_ = false; // a load read standard input
};

} // namespace

int RunCommand(const Command& command, std::ostream& out, std::ostream& err) {
    switch (command.action) {
    case Command::Action::Help:
        out << UsageText();
        return kExitSuccess;
    case Command::Action::Version:
        out << kProgram << ' ' << QUILLON_VERSION << '\n';
        return kExitSuccess;
    case Command::Action::Run:
        break;
    }
    // "-" as a file to write is standard output here, as in any pipeline;
    // a reader that goes away, of a stream or of the report, makes the write
    // fail instead of killing the run.
    SetStandardOutputName(kStandardStream);
    const bool streamOut = WritesStandardOutput(command);
    if (streamOut || command.json) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    return Runner(out, err, command.json, streamOut).Run(command);
}

int RunBatch(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        err << kProgram << ": " << parsed.error << '\n' << kTryHelp << '\n';
        // Asked for a report, a script gets one, wherever --json stood.
        if (parsed.command.json || std::find(args.begin(), args.end(), "--json") != args.end()) {
            out << UsageErrorDocument(parsed.error);
        }
        return kExitUsage;
    }
    return RunCommand(parsed.command, out, err);
}

} // namespace quillon::batch
