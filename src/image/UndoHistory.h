#pragma once

#include "image/BufferArea.h"
#include "image/SpanChange.h"
#include "image/StepLog.h"
#include "image/WrittenBytesWatch.h"
#include "image/WrittenRanges.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillon {

// Memory for a step's bytes: large blocks mapped as the image is (in huge
// pages, so that their first touch costs a fault per 2 MiB, not per 4 KiB),
// small ones from the heap.
std::uint8_t* AllocateStepBytes(std::size_t n);
void ReleaseStepBytes(std::uint8_t* p, std::size_t n) noexcept;

// The allocator of a step's bytes, which leaves new bytes as they come: they
// are copied in right after, and clearing them first would touch every page
// of a large step's memory twice.
template <typename T> struct StepBytesAllocator {
    static_assert(std::is_trivially_copyable_v<T>);
    using value_type = T; // NOLINT(readability-identifier-naming): the name allocators must have
    StepBytesAllocator() = default;
    template <typename U>
    explicit StepBytesAllocator(const StepBytesAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t n) { return reinterpret_cast<T*>(AllocateStepBytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept {
        ReleaseStepBytes(reinterpret_cast<std::uint8_t*>(p), n * sizeof(T));
    }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const StepBytesAllocator<U>& /*other*/) const {
        return true;
    }
};
template <typename T> using StepVector = std::vector<T, StepBytesAllocator<T>>;
using StepBytes = StepVector<std::uint8_t>;

// The steps of one image, to be undone and redone. Each step keeps what it
// changed, never a copy of the image: the written bytes it replaced (told
// by the written ranges before they change; bytes nothing had written are
// FF), the bytes it wrote, and the parts of the written ranges, overlaps,
// lines, sources and step log between the first and the last element it
// changed. Of the bytes a step holds one side at a time, the one not in
// the image, and swaps them on each undo and redo. What the steps hold is
// counted and kept under a limit: the oldest go first.
//
// A step is whatever changed the image since the step before: the history
// learns of the changes as they happen and closes them into a step when
// told (Close), comparing the set and the log with its own copy of them as
// they were (the shadow), so that every worker that tells the written
// ranges what it writes can be undone without knowing of the history.
class UndoHistory final : public WrittenBytesWatch {
  public:
    static constexpr std::uint64_t kDefaultLimit = std::uint64_t{512} << 20;

    // What closing a step did.
    struct Closed {
        bool added = false;       // a step was added
        bool tooLarge = false;    // it would need more than the limit: the history starts anew
        std::uint64_t needed = 0; // the bytes the step's record would need
        std::uint64_t group = 0;  // the group it joined or began
    };

    UndoHistory() = default;
    ~UndoHistory();
    // The history belongs to the parts it was attached to: a state moved
    // elsewhere takes none of it along (and keeps none).
    UndoHistory(UndoHistory&& /*other*/) noexcept {}
    UndoHistory& operator=(UndoHistory&& /*other*/) noexcept;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Keeps the history of these parts of one image from now on; a new
    // history of them as they are.
    void Attach(BufferArea& image, WrittenRanges& written, StepLog& steps);
    bool Attached() const { return image_ != nullptr; }
    // A new history from the image as it is now: nothing to undo or redo
    // (a new image, or an image changed behind the history's back).
    void Restart();

    void SetLimit(std::uint64_t bytes);
    std::uint64_t Limit() const { return limit_; }

    // Closes what changed since the last step into one step called name;
    // with no name the step log names it ("Load app.hex", "Fill Gaps").
    // With join, a group a step of which is the last step done (typing
    // that carries on), it joins that group: undo and redo take a group
    // whole. Nothing changed: nothing added.
    Closed Close(const std::string& name = {}, std::uint64_t join = 0);
    // The group of the last step done; 0 when there is none.
    std::uint64_t LastGroup() const;

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // The name of the step an undo (a redo) would take back (make again).
    std::string UndoName() const;
    std::string RedoName() const;
    // Closes any open change as a step first, then takes the last group
    // back; false when there was nothing to undo.
    bool Undo();
    bool Redo();

    std::size_t StepsDone() const { return done_.size(); }
    std::size_t StepsUndone() const { return undone_.size(); }
    // Bytes the steps hold, counted as the limit counts them.
    std::uint64_t Memory() const { return memory_; }
    // Bytes of the shadow: a copy of the written ranges and the log.
    std::uint64_t ShadowMemory() const;

    void Changing(std::int64_t first, std::int64_t last) override;

  private:
    // first..first+count-1 of the image, held at offset of a step's bytes.
    struct Span {
        std::int64_t first = 0;
        std::int64_t count = 0;
        std::size_t offset = 0;
    };
    // The values of the set and the log beside its vectors.
    struct Scalars {
        std::uint64_t droppedOverlaps = 0;
        SourceId capSource = kNoSource;
        std::size_t capKept = 0;
        bool linesLost = false;
        std::int64_t logFirst = 0;
        std::int64_t logLast = 0;
    };
    struct Step {
        std::string name;
        std::uint64_t group = 0;
        StepVector<Span> before; // written bytes the step changed, as they were
        StepVector<Span> after;  // bytes it left written that it may have changed
        std::size_t beforeBytes = 0;
        std::size_t afterBytes = 0;
        StepBytes held; // the bytes of the side not in the image
        SpanChange<WrittenRange, StepVector<WrittenRange>> ranges;
        SpanChange<Overlap, StepVector<Overlap>> overlaps;
        SpanChange<LineRun, StepVector<LineRun>> lines;
        SpanChange<WriteSource> sources;
        Scalars scalars; // the other side's
        std::size_t logAt = 0;
        std::vector<LoggedStep> logOther;
        std::uint64_t memory = 0;
    };

    Scalars CurrentScalars() const;
    void SetScalars(const Scalars& s);
    void TakeShadow();
    void ClearCaptures();
    StepVector<Span> AfterSpans(const Step& step) const;
    std::uint64_t Cost(const Step& step) const;
    void Apply(Step& step, bool undo);
    void Capture(std::int64_t first, std::int64_t last);
    void KeepUnderLimit();
    void DropAll();

    BufferArea* image_ = nullptr;
    WrittenRanges* written_ = nullptr;
    StepLog* log_ = nullptr;
    std::uint64_t limit_ = kDefaultLimit;

    std::deque<Step> done_;   // oldest first
    std::deque<Step> undone_; // the next redo last
    std::uint64_t memory_ = 0;
    std::uint64_t nextGroup_ = 1;
    bool applying_ = false;

    // The image's parts as they were after the last step.
    std::int64_t shadowFirst_ = 0;
    std::int64_t shadowLast_ = -1;
    std::vector<WrittenRange> ranges_;
    std::vector<Overlap> overlaps_;
    std::vector<LineRun> lines_;
    std::vector<WriteSource> sources_;
    Scalars scalars_;
    std::vector<LoggedStep> logSteps_;

    // Written bytes captured since the last step: their spans and bytes,
    // and which chunks of the image have had theirs taken.
    StepVector<Span> captured_;
    StepBytes capturedBytes_;
    // Bytes that would have been captured, once they are more than the
    // limit; 0 while they are not.
    std::uint64_t overflowed_ = 0;
    std::vector<std::uint64_t> chunkTaken_;
    std::size_t takenLow_ = 0;  // the words of chunkTaken_ that may be set
    std::size_t takenHigh_ = 0; // one past
};

} // namespace quillon
