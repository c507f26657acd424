#include "steps/StepReplay.h"

#include "load/ObjectFileLoader.h"
#include "sums/Checksum.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"
#include "sums/FillGaps.h"

#include <filesystem>
#include <optional>
#include <type_traits>

namespace quillon {

namespace {

std::optional<ChecksumAlgorithm> AlgorithmOf(const LoggedChecksumStore& step) {
    if (!step.custom) {
        return FindChecksumAlgorithm(step.algorithm);
    }
    CrcModel model;
    model.width = step.width;
    model.poly = step.poly;
    model.init = step.init;
    model.refin = step.refin;
    model.refout = step.refout;
    model.xorout = step.xorout;
    if (!IsValidCrcModel(model)) {
        return std::nullopt;
    }
    return CustomChecksum(model);
}

class Replay {
  public:
    Replay(SharedState& state, MessageSink& sink, std::vector<ReplayedLoad>& loads)
        : state_(state), sink_(sink), loads_(loads) {}

    bool Do(const LoggedLoad& step) {
        state_.LoadFilePath = step.path;
        state_.LoadOffset = step.offset;
        state_.ErrorFlag = kErrorNone;
        // As the load was given it: only the name's extension chooses.
        const std::string name = std::filesystem::path(step.path).filename().string();
        LoadChoice choice{std::nullopt, step.family, step.alt};
        if (!step.format.empty()) {
            choice.as = ParseLoadFormat(step.format);
        }
        const LoadNotes notes =
            LoadObjectFileWith(state_, sink_, step.windowFirst, step.windowLast, name, choice);
        const bool ok = !state_.Failed();
        loads_.push_back(ReplayedLoad{step.path, notes, !ok});
        state_.ErrorFlag = kErrorNone;
        return ok;
    }

    bool Do(const LoggedBlockStore& step) {
        StoreBlock(state_, step.first, step.last, step.data);
        return true;
    }

    bool Do(const LoggedFillGaps& step) {
        FillGaps(state_, step.first, step.last, step.data);
        return true;
    }

    // The range and the address passed their checks over this same image
    // when the step was first done; the value is that of the bytes now.
    bool Do(const LoggedChecksumStore& step) {
        const std::optional<ChecksumAlgorithm> algorithm = AlgorithmOf(step);
        if (!algorithm || CheckChecksumRange(*algorithm, step.first, step.last)) {
            return false;
        }
        const std::uint64_t value =
            ComputeChecksum(state_.Buffer, step.first, step.last, *algorithm);
        const ByteOrder order = step.bigEndian ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        return !StoreChecksum(state_, step.address, value, *algorithm, order, step.first,
                              step.last);
    }

  private:
    SharedState& state_;
    MessageSink& sink_;
    std::vector<ReplayedLoad>& loads_;
};

} // namespace

ReplayOutcome ReplaySteps(SharedState& state, MessageSink& sink) {
    const StepLog steps = state.Steps;
    const std::string loadFilePath = state.LoadFilePath;
    const std::int64_t loadOffset = state.LoadOffset;
    const std::int16_t errorFlag = state.ErrorFlag;

    ReplayOutcome outcome;
    outcome.total = steps.steps().size();
    const bool sameRange = state.Buffer.First == steps.first() && state.Buffer.Last == steps.last();
    if (sameRange) {
        state.ClearImage();
    } else if (!state.NewImage(steps.first(), steps.last())) {
        // Only an image of another range could fail to be made; the image
        // is as it was.
        return outcome;
    }
    Replay replay(state, sink, outcome.loads);
    for (const LoggedStep& step : steps.steps()) {
        if (!std::visit([&](const auto& s) { return replay.Do(s); }, step)) {
            break;
        }
        ++outcome.done;
    }
    state.Steps = steps;
    state.LoadFilePath = loadFilePath;
    state.LoadOffset = loadOffset;
    state.ErrorFlag = errorFlag;
    return outcome;
}

} // namespace quillon
