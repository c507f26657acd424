#include "app/batch/BatchRunner.h"

#include "app/batch/FieldChecks.h"
#include "formats/ObjectFileLoader.h"
#include "formats/Writers.h"
#include "image/AddressText.h"
#include "image/DumpLines.h"
#include "image/SharedState.h"
#include "sums/Checksum.h"
#include "sums/ChecksumStore.h"
#include "sums/FillRange.h"
#include "sums/SumValues.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <type_traits>

#ifndef QUILLON_VERSION
#define QUILLON_VERSION "unknown"
#endif

namespace quillon::batch {

namespace {

constexpr std::string_view kProgram = "quillon-batch";
constexpr std::int64_t kDefaultImageLast = 0x7FFFF;

// A worker's message goes to stderr as "quillon-batch: file:line: text (detail)".
class StderrSink : public MessageSink {
  public:
    StderrSink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    void Show(const Message& message) override {
        out_.flush(); // keep what was printed before the failure ahead of it
        err_ << kProgram << ": " << DescribeMessage(message) << '\n';
        shown_ = true;
    }
    bool shown() const { return shown_; }

  private:
    std::ostream& out_;
    std::ostream& err_;
    bool shown_ = false;
};

const char* StepOption(const Step& step) {
    return std::visit(
        [](const auto& s) -> const char* {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, LoadStep>) {
                return "--load";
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
            } else {
                return "--dump";
            }
        },
        step);
}

class Runner {
  public:
    Runner(std::ostream& out, std::ostream& err) : out_(out), err_(err), sink_(out, err) {}

    int Run(const Command& command) {
        if (!CreateTheImage(command)) {
            return kExitStepFailed;
        }
        for (std::size_t i = 0; i < command.steps.size(); ++i) {
            stepNumber_ = i + 1;
            stepOption_ = StepOption(command.steps[i]);
            if (!std::visit([this](const auto& s) { return Do(s); }, command.steps[i])) {
                return kExitStepFailed;
            }
        }
        return kExitSuccess;
    }

  private:
    bool CreateTheImage(const Command& command) {
        stepOption_ = "--image";
        if (!command.image) {
            return CreateImage(state_.Buffer, 0, kDefaultImageLast) ||
                   FieldFailure(FieldError::OutOfMemory);
        }
        const Checked<AddressRange> r = CheckImageFields(*command.image);
        if (!r.ok()) {
            return FieldFailure(*r.error);
        }
        if (!CreateImage(state_.Buffer, r.value.first, r.value.last)) {
            return FieldFailure(FieldError::OutOfMemory);
        }
        return true;
    }

    bool FieldFailure(FieldError error) { return Failure(FieldErrorText(error)); }

    // A dialog's message; the detail says which step it was.
    bool Failure(const char* text) {
        out_.flush();
        err_ << kProgram << ": " << text << " (";
        if (stepNumber_ > 0) {
            err_ << "step " << stepNumber_ << ", ";
        }
        err_ << stepOption_ << ")\n";
        return false;
    }

    // Whether the worker just run succeeded. The flag is cleared again after
    // every step, as the dialogs clear it after every load and save.
    bool WorkerSucceeded() {
        const bool ok = !state_.Failed() && !sink_.shown();
        state_.ErrorFlag = kErrorNone;
        return ok;
    }

    bool Do(const LoadStep& step) {
        const Checked<LoadFields> f = CheckLoadFields(state_.Buffer, step);
        if (!f.ok()) {
            return FieldFailure(*f.error);
        }
        state_.LoadFilePath = step.file;
        state_.LoadOffset = f.value.offset;
        // The dialog hands the loader the name without its directory: only the
        // name's extension may choose the format.
        const std::string name = std::filesystem::path(step.file).filename().string();
        LoadObjectFile(state_, sink_, f.value.windowFirst, f.value.windowLast, name);
        return WorkerSucceeded();
    }

    bool Do(const FillStep& step) {
        const Checked<FillFields> f = CheckFillFields(state_.Buffer, step);
        if (!f.ok()) {
            return FieldFailure(*f.error);
        }
        FillRange(state_.Buffer, f.value.first, f.value.last, f.value.data);
        return true;
    }

    bool Do(const SumStep& step) {
        const Checked<AddressRange> r = CheckSumFields(state_.Buffer, step);
        if (!r.ok()) {
            return FieldFailure(*r.error);
        }
        state_.SumFirstAddr = r.value.first;
        state_.SumLastAddr = r.value.last;
        const SumValues v = ComputeSums(state_.Buffer, r.value.first, r.value.last);
        out_ << AddressToHex(r.value.first) << '-' << AddressToHex(r.value.last) << " 8-8SUM "
             << SumText8(v.Sum8_8) << " 8-16SUM " << SumText16(v.Sum8_16) << " 16-16SUM "
             << SumText16(v.Sum16_16) << '\n';
        return true;
    }

    bool Do(const SaveStep& step) {
        const Checked<SaveFields> f = CheckSaveFields(state_.Buffer, step);
        if (!f.ok()) {
            return FieldFailure(*f.error);
        }
        state_.SaveFirstAddr = f.value.first;
        state_.SaveLastAddr = f.value.last;
        state_.SaveRecordLength = f.value.recordLength;
        state_.ErrorFlag = kErrorNone;
        switch (f.value.format) {
        case SaveFormat::Binary:
            WriteBinFile(state_, sink_, step.file);
            break;
        case SaveFormat::IntelHex:
            WriteHexFile(state_, sink_, step.file);
            break;
        case SaveFormat::SRecord:
            WriteSRecordFile(state_, sink_, step.file);
            break;
        }
        return WorkerSucceeded();
    }

    bool Do(const YsmStep& step) {
        const Checked<YsmFields> f = CheckYsmFields(state_.Buffer, step);
        if (!f.ok()) {
            return FieldFailure(*f.error);
        }
        state_.SaveFirstAddr = f.value.first;
        state_.SaveLastAddr = f.value.last;
        state_.ErrorFlag = kErrorNone;
        WriteSumFile(state_, sink_, step.file, f.value.method);
        return WorkerSucceeded();
    }

    bool Do(const DumpStep& step) {
        const Checked<std::int64_t> a = CheckDumpField(state_.Buffer, step);
        if (!a.ok()) {
            return FieldFailure(*a.error);
        }
        state_.DumpAddress = a.value;
        for (const std::string& line : DumpLines(state_.Buffer, a.value)) {
            out_ << line << '\n';
        }
        return true;
    }

    // The range is checked as --sum checks it; the store address before
    // anything is computed, so that a refused store leaves no half-done step.
    bool Do(const ChecksumStep& step) {
        const Checked<AddressRange> r = CheckSumFields(state_.Buffer, SumStep{step.range});
        if (!r.ok()) {
            return FieldFailure(*r.error);
        }
        const ChecksumAlgorithm& algorithm = step.algorithm;
        if (const auto e = CheckChecksumRange(algorithm, r.value.first, r.value.last)) {
            return Failure(ChecksumErrorText(*e));
        }
        const int width = ChecksumWidth(algorithm);
        std::int64_t storeAddress = 0;
        if (step.store) {
            storeAddress = HexToAddress(PadAddressText(*step.store));
            const std::optional<StoreError> e =
                step.store->empty() ? StoreError::Address
                                    : CheckChecksumStore(state_.Buffer, storeAddress, width,
                                                         r.value.first, r.value.last);
            if (e) {
                return Failure(StoreErrorText(*e));
            }
        }
        const std::uint64_t value =
            ComputeChecksum(state_.Buffer, r.value.first, r.value.last, algorithm);
        out_ << AddressToHex(r.value.first) << '-' << AddressToHex(r.value.last) << ' '
             << algorithm.name << ' ' << ChecksumText(value, width) << '\n';
        if (step.store) {
            StoreChecksum(state_, storeAddress, value, width, step.order, r.value.first,
                          r.value.last);
        }
        return true;
    }

    std::ostream& out_;
    std::ostream& err_;
    StderrSink sink_;
    SharedState state_;
    std::size_t stepNumber_ = 0;
    const char* stepOption_ = "";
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
    return Runner(out, err).Run(command);
}

int RunBatch(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        err << kProgram << ": " << parsed.error << '\n' << UsageText();
        return kExitUsage;
    }
    return RunCommand(parsed.command, out, err);
}

} // namespace quillon::batch
