/*
 * Compares an image in memory with a file by loading the file into a second, temporary image of
 * the same address range and handing both to CompareImages. Two small wrappers sit between the
 * load and the caller's sink and progress: they pass everything on and remember whether a message
 * was shown or a stop was asked for. After the load the stop is looked at first, then failure, and
 * only then are the images compared.
 */
#include "compare/FileCompare.h"

#include "load/ObjectFileLoader.h"

#include <optional>

namespace quillon {

namespace {

// Notes whether the load showed a message: a load fails through the sink.
class WatchingSink : public MessageSink {
  public:
    explicit WatchingSink(MessageSink& sink) : sink_(sink) {}
    void Show(const Message& message) override {
        shown_ = true;
        sink_.Show(message);
    }
    bool shown() const { return shown_; }

  private:
    MessageSink& sink_;
    bool shown_ = false;
};

// Passes the load's progress on and notes whether it was asked to stop.
class LoadProgress : public WorkProgress {
  public:
    explicit LoadProgress(WorkProgress& outer) : outer_(outer) {}
    bool Going(std::int64_t done, std::int64_t total) override {
        // Once the answer was no, the outer progress is not asked again and the load keeps hearing
        // no, so a later yes cannot revive it.
        stopped_ = stopped_ || !outer_.Going(done, total);
        return !stopped_;
    }
    bool stopped() const { return stopped_; }

  private:
    WorkProgress& outer_;
    bool stopped_ = false;
};

} // namespace

bool CompareWithFile(const SharedState& state, MessageSink& sink, const FileCompareRequest& request,
                     FileCompare& out, WorkProgress* progress) {
    SharedState other;
    // The same first and last address as state's buffer, because the compare reads both buffers at
    // the same addresses.
    if (!other.NewImage(state.Buffer.First, state.Buffer.Last)) {
        sink.Show(MakeMessage(MessageKind::ReadError, request.path, 0,
                              "no memory for a second image of this size"));
        return false;
    }
    other.LoadFilePath = request.path;
    other.LoadOffset = request.offset;
    // Declared out here so that the object other.Progress points to lives through the load.
    std::optional<LoadProgress> loadProgress;
    if (progress != nullptr) {
        other.Progress = &loadProgress.emplace(*progress);
    }
    WatchingSink watching(sink);
    const LoadChoice choice{request.as, request.family, request.alt};
    if (request.input != nullptr) {
        out.notes = LoadInputWith(other, watching, request.windowFirst, request.windowLast,
                                  *request.input, choice);
    } else {
        out.notes = LoadObjectFileWith(other, watching, request.windowFirst, request.windowLast,
                                       request.name, choice);
    }
    // Stopped, the load ended as a failed one would, without a message.
    if (loadProgress && loadProgress->stopped()) {
        out.result.cancelled = true;
        return true;
    }
    if (other.Failed() || watching.shown()) {
        return false;
    }
    // Asks once more between load and compare. A compare small enough to be scanned in one part
    // does not ask again, so this is its last chance to be stopped.
    if (progress != nullptr && !progress->Going(0, 0)) {
        out.result.cancelled = true;
        return true;
    }
    out.result = CompareImages(state.Buffer, state.Written, other.Buffer, other.Written,
                               request.ignored, kMaxKeptDifferences, progress);
    // Moved only after the compare, which still reads these ranges.
    out.fileWritten = std::move(other.Written);
    return true;
}

} // namespace quillon
