/*
 * Records each step on the image as a difference and swaps its two sides to undo or redo it.
 * Before bytes change, Changing copies the written ones aside; Close then compares the live
 * ranges, overlaps, lines, sources and log with shadow copies, and turns what differs into a Step.
 * Apply exchanges a step's stored side with the live one and brings the shadows along. The shadows
 * must equal the live vectors whenever a step begins, or the next difference is wrong. Steps sit
 * in done_ and undone_, and the oldest are dropped when their memory passes the limit.
 */
#include "image/UndoHistory.h"

#include "base/ThreadPool.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/mman.h>

namespace quillon {

namespace {

// Written bytes are captured a chunk at a time: a chunk's are taken whole
// the first time any of them is about to change, so that a byte written
// twice in one step is captured once, as it was before the step.
constexpr int kChunkShift = 8;
// Bits in one word of chunkTaken_, which has a bit per 256-byte chunk, so a word stands for 16 KiB
// of image.
constexpr std::size_t kWordBits = 64;

// These comparisons decide what TakeChange sees as changed. A range at the same addresses but with
// another source or other lines counts as changed, so undo brings that information back too.
bool SameRange(const WrittenRange& a, const WrittenRange& b) {
    return a.first == b.first && a.last == b.last && a.source == b.source &&
           a.firstLine == b.firstLine && a.lastLine == b.lastLine;
}
bool SameOverlap(const Overlap& a, const Overlap& b) {
    return a.first == b.first && a.last == b.last && a.source == b.source &&
           a.firstLine == b.firstLine && a.lastLine == b.lastLine && a.earlier == b.earlier &&
           a.earlierFirstLine == b.earlierFirstLine && a.earlierLastLine == b.earlierLastLine;
}
bool SameLines(const LineRun& a, const LineRun& b) {
    return a.first == b.first && a.last == b.last && a.line == b.line && a.length == b.length &&
           a.phase == b.phase && a.step == b.step;
}
bool SameSource(const WriteSource& a, const WriteSource& b) {
    return a.kind == b.kind && a.name == b.name;
}

// The addresses of ranges, those that touch joined, one run at a time.
class CoverWalk {
  public:
    // Loads the first run at once, so an empty list is Done from the start. The ranges must be in
    // ascending order: 0..9, 10..19 and 30..39 come out as 0..19 and 30..39.
    CoverWalk(const WrittenRange* from, const WrittenRange* to) : at_(from), to_(to) { Next(); }
    bool Done() const { return done_; }
    std::int64_t First() const { return first_; }
    std::int64_t Last() const { return last_; }
    void Next() {
        if (at_ == to_) {
            done_ = true;
            return;
        }
        first_ = at_->first;
        last_ = at_->last;
        for (++at_; at_ != to_ && at_->first == last_ + 1; ++at_) {
            last_ = at_->last;
        }
    }

  private:
    const WrittenRange* at_;
    const WrittenRange* to_;
    std::int64_t first_ = 0;
    std::int64_t last_ = 0;
    bool done_ = false;
};

// Capacity, not size: memory a vector keeps after clear() still counts.
template <typename V> std::uint64_t VectorBytes(const V& v) {
    return v.capacity() * sizeof(typename V::value_type);
}

// Below this many bytes a step's bytes move on the calling thread; above,
// in parts over the pool, so that the first touch of their fresh memory is
// spread over the threads as an image's is.
constexpr std::size_t kParallelBytes = std::size_t{16} << 20;
constexpr std::int64_t kPart = std::int64_t{4} << 20;

// A piece of a span: count bytes from address first, at offset.
struct Piece {
    std::int64_t first;
    std::int64_t count;
    std::size_t offset;
};

// Runs work(piece) for every piece of spans: in parallel when they are
// many bytes, each part of the work about kPart bytes of whole spans (or a
// piece of a large one).
template <typename Spans, typename Work>
void ForEachPiece(const Spans& spans, std::size_t bytes, Work&& work) {
    if (bytes < kParallelBytes) {
        for (const auto& s : spans) {
            work(Piece{s.first, s.count, s.offset});
        }
        return;
    }
    std::vector<Piece> pieces;
    // Spans of 1, 2 and 6 MiB within a large step give pieces of 1, 2, 4 and 2 MiB. The first two
    // share a part; the 4 MiB piece would take it past kPart and opens the next, and the last 2
    // MiB open a third.
    std::vector<std::size_t> parts{0}; // where each part's pieces begin
    std::int64_t inPart = 0;
    for (const auto& s : spans) {
        for (std::int64_t done = 0; done < s.count; done += kPart) {
            const std::int64_t n = std::min(kPart, s.count - done);
            if (inPart + n > kPart) {
                parts.push_back(pieces.size());
                inPart = 0;
            }
            pieces.push_back(Piece{s.first + done, n, s.offset + static_cast<std::size_t>(done)});
            inPart += n;
        }
    }
    // The closing entry lets part i run from parts[i] to parts[i + 1], the last part included.
    parts.push_back(pieces.size());
    // Parts run at the same time, so work may touch only its own piece's addresses and offsets,
    // and spans must not overlap.
    ThreadPool::Shared().ForEach(parts.size() - 1, [&](std::size_t i) {
        for (std::size_t k = parts[i]; k < parts[i + 1]; ++k) {
            work(pieces[k]);
        }
    });
}

} // namespace

namespace {
constexpr std::size_t kMappedFrom = std::size_t{8} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Rounds up to whole 2 MiB pages: 9 MiB becomes 10 MiB. Mapping and unmapping both go through
// here, so the lengths agree.
std::size_t MappedSize(std::size_t n) {
    return (n + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

// The size alone decides between the heap and a mapping of its own, and no mark is kept with the
// block. ReleaseStepBytes must therefore be given the same n.
std::uint8_t* AllocateStepBytes(std::size_t n) {
    if (n < kMappedFrom) {
        return static_cast<std::uint8_t*>(::operator new(n));
    }
    void* p =
        mmap(nullptr, MappedSize(n), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure by a value, so it is turned into the exception operator new would
    // throw; callers see one kind of failure for both sizes.
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
#ifdef MADV_HUGEPAGE
    // Only a hint to the kernel: the mapping works without it, so the result is not looked at.
    madvise(p, MappedSize(n), MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(p);
}

void ReleaseStepBytes(std::uint8_t* p, std::size_t n) noexcept {
    if (n < kMappedFrom) {
        ::operator delete(p);
        return;
    }
    munmap(p, MappedSize(n));
}

// Takes the watcher out of written_, which would otherwise keep a pointer to a history that is
// gone. written_ must still exist here; SharedState declares Written before History, so it is
// destroyed later.
UndoHistory::~UndoHistory() {
    if (written_ != nullptr) {
        written_->Watch(nullptr);
    }
}

// Nothing is taken over from the other history, whose pointers belong to another owner's image,
// ranges and log. This one ends up detached and without steps, and Undo and Redo return false
// until Attach is called again.
UndoHistory& UndoHistory::operator=(UndoHistory&& /*other*/) noexcept {
    if (written_ != nullptr) {
        written_->Watch(nullptr);
    }
    image_ = nullptr;
    written_ = nullptr;
    log_ = nullptr;
    DropAll();
    return *this;
}

// Keeps plain pointers to the three objects, so they must outlive the history or be replaced by
// another Attach. What was done before this call becomes the starting state and cannot be undone.
void UndoHistory::Attach(BufferArea& image, WrittenRanges& written, StepLog& steps) {
    if (written_ != nullptr) {
        written_->Watch(nullptr);
    }
    image_ = &image;
    written_ = &written;
    log_ = &steps;
    written.Watch(this);
    Restart();
}

// Forgets the steps and takes the present state as the new base. Needed whenever the image is
// replaced, since the old steps speak of addresses and vector positions that no longer fit.
void UndoHistory::Restart() {
    DropAll();
    if (image_ == nullptr) {
        return;
    }
    TakeShadow();
    captured_.clear();
    capturedBytes_.clear();
    overflowed_ = 0;
    // The added chunk covers a partly filled last one and gives an empty image one word. A 64 KiB
    // image has 256 + 1 chunks and so 5 words.
    const auto chunks = static_cast<std::size_t>(image_->Size >> kChunkShift) + 1;
    chunkTaken_.assign((chunks + kWordBits - 1) / kWordBits, 0);
    // Low at the end and high at 0 mean that no word is touched; the min and max in Changing then
    // work from the first chunk on.
    takenLow_ = chunkTaken_.size();
    takenHigh_ = 0;
}

// Copies the bookkeeping but no image bytes. Bytes are copied only when a step is about to change
// them, so the cost here follows the number of ranges, lines and steps, not the image size.
void UndoHistory::TakeShadow() {
    shadowFirst_ = image_->First;
    shadowLast_ = image_->Last;
    ranges_ = written_->ranges_;
    overlaps_ = written_->overlaps_;
    lines_ = written_->lines_.runs_;
    sources_ = written_->sources_;
    scalars_ = CurrentScalars();
    logSteps_ = log_->steps_;
}

// Takes effect at once: lowering the limit can drop steps already kept.
void UndoHistory::SetLimit(std::uint64_t bytes) {
    limit_ = bytes;
    KeepUnderLimit();
}

// These six values are kept whole in each step instead of as a difference. A value added here must
// also be added to SetScalars and to the comparison in Close, or undo loses it.
UndoHistory::Scalars UndoHistory::CurrentScalars() const {
    Scalars s;
    s.droppedOverlaps = written_->droppedOverlaps_;
    s.capSource = written_->capSource_;
    s.capKept = written_->capKept_;
    s.linesLost = written_->lines_.lost_;
    s.logFirst = log_->first_;
    s.logLast = log_->last_;
    return s;
}

void UndoHistory::SetScalars(const Scalars& s) {
    written_->droppedOverlaps_ = s.droppedOverlaps;
    written_->capSource_ = s.capSource;
    written_->capKept_ = s.capKept;
    written_->lines_.lost_ = s.linesLost;
    log_->first_ = s.logFirst;
    log_->last_ = s.logLast;
}

// Must run before the bytes are overwritten, as it reads the old values from the image. The range
// is cut to the image and widened to whole chunks: with First at 0x1000, a change of
// 0x1105..0x1302 takes chunks 1 to 3, which are 0x1100..0x13FF.
void UndoHistory::Changing(std::int64_t first, std::int64_t last) {
    // An image other than the one the history began with (made behind its
    // back) is not captured: the next Close starts a new history.
    if (applying_ || image_ == nullptr || image_->First != shadowFirst_ ||
        image_->Last != shadowLast_) {
        return;
    }
    first = std::max(first, image_->First);
    last = std::min(last, image_->Last);
    if (first > last) {
        return;
    }
    const auto low = static_cast<std::size_t>((first - image_->First) >> kChunkShift);
    const auto high = static_cast<std::size_t>((last - image_->First) >> kChunkShift);
    for (std::size_t c = low; c <= high; ++c) {
        std::uint64_t& word = chunkTaken_[c / kWordBits];
        const std::uint64_t bit = std::uint64_t{1} << (c % kWordBits);
        // A chunk already taken in this step may hold new bytes by now; taking it again would
        // store those as the old ones.
        if ((word & bit) != 0) {
            continue;
        }
        word |= bit;
        // Remembers which words of the bitmap have bits set, so that ClearCaptures need not go
        // through the whole of it.
        takenLow_ = std::min(takenLow_, c / kWordBits);
        takenHigh_ = std::max(takenHigh_, c / kWordBits + 1);
        const std::int64_t a = image_->First + (static_cast<std::int64_t>(c) << kChunkShift);
        const std::int64_t b = std::min(image_->Last, a + (std::int64_t{1} << kChunkShift) - 1);
        Capture(a, b);
    }
}

// The bytes of first..last that were written when the last step closed.
void UndoHistory::Capture(std::int64_t first, std::int64_t last) {
    // Searches ranges_, the shadow from the last Close, and not the live ranges, which may already
    // include this step's writes. Bytes outside it were unwritten and need no copy: Apply puts FF
    // there.
    auto it = std::partition_point(ranges_.begin(), ranges_.end(),
                                   [&](const WrittenRange& r) { return r.last < first; });
    for (; it != ranges_.end() && it->first <= last; ++it) {
        const std::int64_t a = std::max(it->first, first);
        const std::int64_t b = std::min(it->last, last);
        const auto n = static_cast<std::uint64_t>(b - a + 1);
        // A step that replaces more than the limit holds cannot be kept:
        // its bytes are only counted from then on, for the note.
        if (overflowed_ > 0 || capturedBytes_.size() + n > limit_) {
            // On the first overflow the count starts from the bytes held so far, which are then
            // let go. From here a nonzero overflowed_ tells Close that the step cannot be undone.
            if (overflowed_ == 0) {
                overflowed_ = capturedBytes_.size();
                captured_ = StepVector<Span>();
                capturedBytes_ = StepBytes();
            }
            overflowed_ += n;
            continue;
        }
        const std::uint8_t* p = image_->At(a);
        // Extends the last span when both the address and the place in capturedBytes_ run on. Two
        // neighbouring chunks of one written range, taken in order, become one span of 512 bytes.
        if (!captured_.empty() && captured_.back().first + captured_.back().count == a &&
            captured_.back().offset + static_cast<std::size_t>(captured_.back().count) ==
                capturedBytes_.size()) {
            captured_.back().count += b - a + 1;
        } else {
            captured_.push_back(Span{a, b - a + 1, capturedBytes_.size()});
        }
        capturedBytes_.insert(capturedBytes_.end(), p, p + (b - a + 1));
    }
}

void UndoHistory::ClearCaptures() {
    captured_.clear();
    capturedBytes_.clear();
    overflowed_ = 0;
    // Only the touched words are reset. The largest image has 131072 of them, too many to clear
    // after each typed byte.
    if (takenLow_ < takenHigh_) {
        std::fill(chunkTaken_.begin() + static_cast<std::ptrdiff_t>(takenLow_),
                  chunkTaken_.begin() + static_cast<std::ptrdiff_t>(takenHigh_), 0);
    }
    takenLow_ = chunkTaken_.size();
    takenHigh_ = 0;
}

// The bytes that are written after the step and that it may have changed:
// the captured ones it left written, and those it wrote where nothing had.
StepVector<UndoHistory::Span> UndoHistory::AfterSpans(const Step& step) const {
    // Expects step.before in address order and step.ranges already taken, with the live ranges
    // still as the step left them.
    const std::vector<WrittenRange>& now = written_->ranges_;
    // Appends first..last, joined to the span before when it runs on.
    const auto append = [](StepVector<Span>& spans, std::int64_t first, std::int64_t last) {
        if (!spans.empty() && spans.back().first + spans.back().count == first) {
            spans.back().count += last - first + 1;
        } else {
            spans.push_back(Span{first, last - first + 1, 0});
        }
    };
    StepVector<Span> kept; // captured bytes still written
    for (const Span& s : step.before) {
        const std::int64_t last = s.first + s.count - 1;
        auto it = std::partition_point(now.begin(), now.end(),
                                       [&](const WrittenRange& r) { return r.last < s.first; });
        for (; it != now.end() && it->first <= last; ++it) {
            append(kept, std::max(it->first, s.first), std::min(it->last, last));
        }
    }
    // Newly written: the changed ranges' addresses less those written before.
    StepVector<Span> fresh;
    // Only the ranges between the shared start and end can hold newly written addresses, so the
    // walks leave the others out.
    const WrittenRange* nowFrom = now.data() + step.ranges.at;
    CoverWalk added(nowFrom, now.data() + (now.size() - step.ranges.kept));
    CoverWalk had(step.ranges.other.data(), step.ranges.other.data() + step.ranges.other.size());
    for (; !added.Done(); added.Next()) {
        std::int64_t a = added.First();
        const std::int64_t b = added.Last();
        // Cuts the runs written before out of the run a..b. With 0..99 now and 20..39 before, it
        // appends 0..19, jumps to 40 and appends 40..99. Both walks ascend, so had never needs to
        // go back.
        while (a <= b) {
            while (!had.Done() && had.Last() < a) {
                had.Next();
            }
            if (!had.Done() && had.First() <= a) {
                a = had.Last() + 1;
                continue;
            }
            const std::int64_t end = had.Done() ? b : std::min(b, had.First() - 1);
            append(fresh, a, end);
            a = end + 1;
        }
    }
    // The two are apart (the kept ones were written before, the fresh ones
    // not): merged in address order, each given its place in the bytes.
    StepVector<Span> spans;
    if (kept.empty()) {
        spans = std::move(fresh);
    } else {
        spans.reserve(kept.size() + fresh.size());
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < kept.size() || j < fresh.size()) {
            // Takes the span with the lower address, or from whichever list is left. Neighbours
            // from the two lists are joined by append.
            const bool fromKept =
                j == fresh.size() || (i < kept.size() && kept[i].first < fresh[j].first);
            const Span& s = fromKept ? kept[i++] : fresh[j++];
            append(spans, s.first, s.first + s.count - 1);
        }
    }
    // No bytes are stored for this side yet. The offsets lay out the buffer that Apply fills when
    // the step is first undone.
    std::size_t offset = 0;
    for (Span& s : spans) {
        s.offset = offset;
        offset += static_cast<std::size_t>(s.count);
    }
    return spans;
}

// For bytes and ranges the larger side counts, since undo and redo swap which side is held: 100
// bytes replaced by 300 cost 300. The result so holds in both directions, and memory_ need not
// change when a step moves between the lists. Must be called while the live vectors are as the
// step left them.
std::uint64_t UndoHistory::Cost(const Step& step) const {
    std::uint64_t cost = sizeof(Step) + step.name.size();
    cost += std::max(step.beforeBytes, step.afterBytes);
    cost += (step.before.size() + step.after.size()) * sizeof(Span);
    cost += step.ranges.Largest(written_->ranges_.size()) * sizeof(WrittenRange);
    cost += step.overlaps.Largest(written_->overlaps_.size()) * sizeof(Overlap);
    cost += step.lines.Largest(written_->lines_.runs_.size()) * sizeof(LineRun);
    for (const WriteSource& s : step.sources.other) {
        cost += sizeof(WriteSource) + s.name.capacity();
    }
    // The live sources the step added or changed will be held by it after an undo, so both sides
    // are added up, as for the log below.
    for (std::size_t i = step.sources.at; i + step.sources.kept < written_->sources_.size(); ++i) {
        cost += sizeof(WriteSource) + written_->sources_[i].name.capacity();
    }
    for (const LoggedStep& s : step.logOther) {
        cost += StepMemory(s);
    }
    for (std::size_t i = step.logAt; i < log_->steps_.size(); ++i) {
        cost += StepMemory(log_->steps_[i]);
    }
    return cost;
}

// Ends the step made since the last Close. An empty name lets the log choose one; a nonzero join
// puts the step in the group of that number if the newest done step belongs to it. The result
// tells whether a step was added, its group, and the memory it needed.
UndoHistory::Closed UndoHistory::Close(const std::string& name, std::uint64_t join) {
    Closed closed;
    if (image_ == nullptr) {
        return closed;
    }
    // The image now covers another range, so neither captures nor shadows fit it and no step can
    // be made.
    if (image_->First != shadowFirst_ || image_->Last != shadowLast_) {
        Restart();
        return closed;
    }
    Step step;
    // Each call hands the old elements to the step and brings the shadow up to the live vector,
    // ready for the next step.
    step.ranges = TakeChange<StepVector<WrittenRange>>(ranges_, written_->ranges_, SameRange);
    step.overlaps = TakeChange<StepVector<Overlap>>(overlaps_, written_->overlaps_, SameOverlap);
    step.lines = TakeChange<StepVector<LineRun>>(lines_, written_->lines_.runs_, SameLines);
    step.sources = TakeChange<std::vector<WriteSource>>(sources_, written_->sources_, SameSource);
    step.scalars = scalars_;
    scalars_ = CurrentScalars();
    const std::vector<LoggedStep>& log = log_->steps_;
    const std::size_t common = std::min(logSteps_.size(), log.size());
    // The log is compared from the front only, and everything after the first difference belongs
    // to the step. If typing extends the last Put of a log of two, logAt is 1 and logOther holds
    // the Put as it was.
    while (step.logAt < common && logSteps_[step.logAt] == log[step.logAt]) {
        ++step.logAt;
    }
    const bool logRemoved = step.logAt < logSteps_.size();
    step.logOther.assign(
        std::make_move_iterator(logSteps_.begin() + static_cast<std::ptrdiff_t>(step.logAt)),
        std::make_move_iterator(logSteps_.end()));
    logSteps_.resize(step.logAt);
    logSteps_.insert(logSteps_.end(), log.begin() + static_cast<std::ptrdiff_t>(step.logAt),
                     log.end());

    const bool scalarsSame =
        step.scalars.droppedOverlaps == scalars_.droppedOverlaps &&
        step.scalars.capSource == scalars_.capSource && step.scalars.capKept == scalars_.capKept &&
        step.scalars.linesLost == scalars_.linesLost &&
        step.scalars.logFirst == scalars_.logFirst && step.scalars.logLast == scalars_.logLast;
    // Leaves without a step and, above all, without clearing undone_: Undo and Redo call Close
    // first, and an empty step would throw the redo steps away. Captured bytes alone are enough
    // for a step, even if the same values were written back.
    if (captured_.empty() && overflowed_ == 0 && step.ranges.Empty(written_->ranges_.size()) &&
        step.overlaps.Empty(written_->overlaps_.size()) &&
        step.lines.Empty(written_->lines_.runs_.size()) &&
        step.sources.Empty(written_->sources_.size()) && scalarsSame && !logRemoved &&
        step.logAt == log.size()) {
        ClearCaptures();
        return closed;
    }

    step.before = std::move(captured_);
    const auto byAddress = [](const Span& x, const Span& y) { return x.first < y.first; };
    // Chunks are captured in the order they are touched, but AfterSpans merges by address. The
    // offsets move with their spans, so the bytes in held can stay where they are.
    if (!std::is_sorted(step.before.begin(), step.before.end(), byAddress)) {
        std::sort(step.before.begin(), step.before.end(), byAddress);
    }
    step.held = std::move(capturedBytes_);
    // After an overflow held is empty; the counted bytes stand in for it, so that the cost
    // reported is that of the whole step.
    step.beforeBytes = std::max<std::size_t>(step.held.size(), overflowed_);
    const bool overflowed = overflowed_ > 0;
    ClearCaptures();
    step.after = AfterSpans(step);
    for (const Span& s : step.after) {
        step.afterBytes += static_cast<std::size_t>(s.count);
    }

    // A new or changed log entry names the step. An emptied log means the buffer was cleared, and
    // a change that leaves no new entry is called a reload.
    if (!name.empty()) {
        step.name = name;
    } else if (step.logAt < log.size()) {
        step.name = StepName(log.back());
    } else if (log.empty() && logRemoved) {
        step.name = "Buffer Clear";
    } else {
        step.name = "Reload";
    }
    step.memory = Cost(step);
    closed.needed = step.memory;
    // Older steps must go as well: their positions and bytes fit the state before this step, and
    // without it there is no way back to that state.
    if (overflowed || step.memory > limit_) {
        closed.tooLarge = true;
        DropAll();
        return closed;
    }
    // Undone steps follow from a state this step has replaced, so they can no longer be redone.
    for (const Step& s : undone_) {
        memory_ -= s.memory;
    }
    undone_.clear();
    // The group must still be the newest one done. Once it has been undone, or another step has
    // come after it, the step starts a new group.
    const bool joins = join != 0 && !done_.empty() && done_.back().group == join;
    step.group = joins ? join : nextGroup_++;
    closed.group = step.group;
    closed.added = true;
    memory_ += step.memory;
    done_.push_back(std::move(step));
    KeepUnderLimit();
    return closed;
}

// The number to hand to Close as join for a step that should be undone together with the last one;
// 0, for no steps, asks for no joining.
std::uint64_t UndoHistory::LastGroup() const {
    return done_.empty() ? 0 : done_.back().group;
}

std::string UndoHistory::UndoName() const {
    return done_.empty() ? std::string() : done_.back().name;
}

std::string UndoHistory::RedoName() const {
    return undone_.empty() ? std::string() : undone_.back().name;
}

bool UndoHistory::Undo() {
    if (image_ == nullptr) {
        return false;
    }
    // Changes not closed yet become a step first, so they are what gets undone, and the shadows
    // match the live state before Apply uses them.
    Close();
    if (done_.empty()) {
        return false;
    }
    const std::uint64_t group = done_.back().group;
    // Undoes the whole group, newest step first, because each difference fits only the state right
    // after its own step. Pushed in that order, the group's earliest step ends up at the back of
    // undone_, where Redo begins.
    while (!done_.empty() && done_.back().group == group) {
        Apply(done_.back(), true);
        undone_.push_back(std::move(done_.back()));
        done_.pop_back();
    }
    return true;
}

bool UndoHistory::Redo() {
    if (image_ == nullptr) {
        return false;
    }
    // If unclosed changes turn into a step here, Close empties undone_ and there is nothing left
    // to redo.
    Close();
    if (undone_.empty()) {
        return false;
    }
    const std::uint64_t group = undone_.back().group;
    while (!undone_.empty() && undone_.back().group == group) {
        Apply(undone_.back(), false);
        done_.push_back(std::move(undone_.back()));
        undone_.pop_back();
    }
    return true;
}

// Undo: the step's after side leaves the image for the step, its before
// side comes back; redo the other way round.
void UndoHistory::Apply(Step& step, bool undo) {
    // While this is set, Changing returns at once, so putting bytes back is not captured as a new
    // step.
    applying_ = true;
    const StepVector<Span>& leaving = undo ? step.after : step.before;
    const StepVector<Span>& coming = undo ? step.before : step.after;
    const std::size_t leavingBytes = undo ? step.afterBytes : step.beforeBytes;
    const std::size_t comingBytes = undo ? step.beforeBytes : step.afterBytes;
    StepBytes keep(leavingBytes);
    // Every leaving byte is saved and blanked before a coming one is placed, as the two sides can
    // overlap. If a step wrote 0x100..0x10F where only 0x100..0x107 was written, undo saves 16
    // bytes, sets them to FF and copies 8 back, so 0x108..0x10F read as unwritten again.
    ForEachPiece(leaving, leavingBytes, [&](const Piece& p) {
        const auto n = static_cast<std::size_t>(p.count);
        std::memcpy(keep.data() + p.offset, image_->At(p.first), n);
        std::memset(image_->At(p.first), kBlankByte, n);
    });
    ForEachPiece(coming, comingBytes, [&](const Piece& p) {
        std::memcpy(image_->At(p.first), step.held.data() + p.offset,
                    static_cast<std::size_t>(p.count));
    });
    // held now has the side that left, laid out by that side's offsets, which the opposite call
    // will read.
    step.held = std::move(keep);

    // The live vector is swapped first, then its shadow follows. FollowChange needs this order: it
    // copies from the finished live vector and takes the length to replace from the side just
    // moved into the change.
    SwapChange(written_->ranges_, step.ranges);
    FollowChange(ranges_, written_->ranges_, step.ranges);
    SwapChange(written_->overlaps_, step.overlaps);
    FollowChange(overlaps_, written_->overlaps_, step.overlaps);
    SwapChange(written_->lines_.runs_, step.lines);
    FollowChange(lines_, written_->lines_.runs_, step.lines);
    SwapChange(written_->sources_, step.sources);
    FollowChange(sources_, written_->sources_, step.sources);
    const Scalars now = CurrentScalars();
    SetScalars(step.scalars);
    step.scalars = now;
    scalars_ = CurrentScalars();

    std::vector<LoggedStep>& log = log_->steps_;
    // The log's tail from logAt on trades places with logOther; the entries before it are the same
    // on both sides. The shadow log then gets the new tail too, or the next Close would see this
    // undo as a change.
    std::vector<LoggedStep> mine(
        std::make_move_iterator(log.begin() + static_cast<std::ptrdiff_t>(step.logAt)),
        std::make_move_iterator(log.end()));
    log.resize(step.logAt);
    log.insert(log.end(), std::make_move_iterator(step.logOther.begin()),
               std::make_move_iterator(step.logOther.end()));
    step.logOther = std::move(mine);
    logSteps_.resize(step.logAt);
    logSteps_.insert(logSteps_.end(), log.begin() + static_cast<std::ptrdiff_t>(step.logAt),
                     log.end());
    applying_ = false;
}

void UndoHistory::KeepUnderLimit() {
    // Redo steps are the newest work undone: the oldest done ones go first,
    // a group whole.
    while (memory_ > limit_ && !done_.empty()) {
        const std::uint64_t group = done_.front().group;
        // Dropping part of a group would let a later undo stop halfway through it. With a limit of
        // 100 and three groups of 40, the first goes and 80 remain.
        while (!done_.empty() && done_.front().group == group) {
            memory_ -= done_.front().memory;
            done_.pop_front();
        }
    }
    while (memory_ > limit_ && !undone_.empty()) {
        // The front of undone_ was undone first and would be redone last, so the steps next in
        // line for Redo stay longest.
        const std::uint64_t group = undone_.front().group;
        while (!undone_.empty() && undone_.front().group == group) {
            memory_ -= undone_.front().memory;
            undone_.pop_front();
        }
    }
}

// Leaves the shadows and captures alone. After a step too large to keep, Close has already brought
// the shadows up to date, so recording goes on from there.
void UndoHistory::DropAll() {
    done_.clear();
    undone_.clear();
    memory_ = 0;
}

// What the history holds besides its steps: shadows, bitmap and open captures. None of it is in
// memory_, so the limit does not cover it.
std::uint64_t UndoHistory::ShadowMemory() const {
    std::uint64_t bytes = VectorBytes(ranges_) + VectorBytes(overlaps_) + VectorBytes(lines_) +
                          VectorBytes(chunkTaken_) + VectorBytes(captured_) +
                          VectorBytes(capturedBytes_);
    for (const WriteSource& s : sources_) {
        bytes += sizeof(WriteSource) + s.name.capacity();
    }
    for (const LoggedStep& s : logSteps_) {
        bytes += StepMemory(s);
    }
    return bytes;
}

} // namespace quillon
