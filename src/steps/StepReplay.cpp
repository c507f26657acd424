/*
 * Runs a log's steps again on a scratch image and moves the result into the caller's state only
 * when the outcome is complete. ReplaySteps creates the scratch image over the log's range and
 * visits each step with a Replay, whose Do overload for that type calls the matching load, fill,
 * put or checksum routine and tells whether to go on. The first false ends the run, and the
 * caller's buffer and written ranges then stay as they were.
 */
#include "steps/StepReplay.h"

#include "load/ObjectFileLoader.h"
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "sums/Checksum.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"
#include "sums/ClearRange.h"
#include "sums/FillGaps.h"

#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillon {

namespace {

// Gives nothing for a name the catalogue lacks and for a custom model that is not valid; the
// checksum step fails in both cases. The model is checked before CustomChecksum gets it.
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
        // The loader takes the path and the offset from the state, not as arguments, so both must
        // be set before the call.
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
        // The result has to be read before ErrorFlag is cleared below. The load is recorded even
        // when it failed, so the caller can tell which file stopped the replay.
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

    bool Do(const LoggedClear& step) {
        ClearRange(state_, step.first, step.last);
        return true;
    }

    // The range and the address passed their checks over this same image
    // when the step was first done; the value is that of the bytes now.
    bool Do(const LoggedChecksumStore& step) {
        const std::optional<ChecksumAlgorithm> algorithm = AlgorithmOf(step);
        // The range check, like the store and put calls in the returns below, gives back a value
        // only when something is wrong, hence the negations there.
        if (!algorithm || CheckChecksumRange(*algorithm, step.first, step.last)) {
            return false;
        }
        const ByteOrder order = step.bigEndian ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        const std::optional<ChecksumResult> result =
            ComputeChecksumResult(state_.Buffer, step.first, step.last, *algorithm, order);
        return result && !StoreChecksumBytes(state_, step.address, result->bytes, *algorithm, order,
                                             step.first, step.last);
    }

    // The puts and the pattern fill check their places again: a replay into
    // an image of the same range finds them as they were.
    bool Do(const LoggedPutBytes& step) { return !PutBytes(state_, step.address, step.bytes); }

    bool Do(const LoggedPutNumber& step) {
        const ByteOrder order = step.bigEndian ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        return !PutNumber(state_, step.address, step.value, step.width, order);
    }

    bool Do(const LoggedPutString& step) {
        return !PutString(state_, step.address, step.text, step.nul);
    }

    bool Do(const LoggedPatternFill& step) {
        return !FillPattern(state_, step.first, step.last, step.pattern);
    }

  private:
    // This is the scratch state, not the caller's; loads_ is the list inside the outcome, filled
    // as the replay runs.
    SharedState& state_;
    MessageSink& sink_;
    std::vector<ReplayedLoad>& loads_;
};

} // namespace

ReplayOutcome ReplaySteps(SharedState& state, MessageSink& sink) {
    // The steps are read from the caller's log while each Do writes to scratch, so the list is not
    // changed under the loop.
    const StepLog& steps = state.Steps;
    ReplayOutcome outcome;
    outcome.total = steps.steps().size();
    SharedState scratch;
    if (!scratch.NewImage(steps.first(), steps.last())) {
        outcome.noMemory = true;
        return outcome;
    }
    Replay replay(scratch, sink, outcome.loads);
    for (const LoggedStep& step : steps.steps()) {
        // A step that fails is not counted: with five steps and the third failing, done goes up by
        // two.
        if (!std::visit([&](const auto& s) { return replay.Do(s); }, step)) {
            break;
        }
        ++outcome.done;
    }
    if (outcome.complete()) {
        // The written bytes about to go are what an undo of the reload gives back.
        state.Written.NoteChanging(state.Buffer.First, state.Buffer.Last);
        // The buffer and its written ranges describe the same bytes and must be replaced together,
        // after NoteChanging has seen the old ranges. The caller's log, load path and offset are
        // not taken from scratch.
        state.Buffer = std::move(scratch.Buffer);
        state.Written = std::move(scratch.Written);
    }
    return outcome;
}

} // namespace quillon
