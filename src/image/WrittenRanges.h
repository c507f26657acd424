#pragma once

#include "image/BufferArea.h"
#include "image/WrittenBytesWatch.h"
#include "image/WrittenLines.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// Which operation wrote a range: an index into the sources of one image.
using SourceId = std::uint32_t;
inline constexpr SourceId kNoSource = std::numeric_limits<SourceId>::max();

enum class SourceKind {
    File,      // a load; the name is the file as the load was given it
    Fill,      // Block Store or a fill of gaps
    Pattern,   // a pattern fill: padding too, named by its own word
    Operation, // anything else that writes the image, by its name
};

struct WriteSource {
    SourceKind kind = SourceKind::File;
    std::string name;
};

// Whether what a source of this kind writes is padding: bytes put there
// only to be replaced (Block Store, a fill of gaps, a pattern fill), so that a later write
// of any kind over them changes nothing anyone meant. Writing over padding
// is no overlap.
constexpr bool IsPadding(SourceKind kind) {
    switch (kind) {
    case SourceKind::Fill:
    case SourceKind::Pattern:
        return true;
    case SourceKind::File:
    case SourceKind::Operation:
        return false;
    }
    return false;
}

// Bytes first..last, all written last by one source. Lines are those of the
// file that wrote the range (0 when the source has none: a binary file, a
// fill). Kept small: the set costs memory by ranges, never by bytes.
struct WrittenRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    SourceId source = kNoSource;
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
};
static_assert(sizeof(WrittenRange) <= 32);

// A run of bytes whose value a write changed: first..last, written by the
// records on lines firstLine..lastLine of source over bytes that earlier
// had written from its lines earlierFirstLine..earlierLastLine (0 for a
// source without lines: a fill, a binary file). Bytes that keep their value
// are no overlap, also between changed ones of one record. Runs that follow
// on one another (the same two sources, the addresses running on) are one.
struct Overlap {
    std::int64_t first = 0;
    std::int64_t last = 0;
    SourceId source = kNoSource;
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
    SourceId earlier = kNoSource;
    std::uint32_t earlierFirstLine = 0;
    std::uint32_t earlierLastLine = 0;
};

// What of the image was written since it was created or cleared, and by
// which operation. Ranges are kept in ascending order, apart from one
// another; ranges of one source that touch are one range.
class WrittenRanges {
  public:
    // Overlaps kept of each load (or other write); any beyond are only
    // counted, so that every load shows its own first ones.
    static constexpr std::size_t kMaxOverlaps = 100000;

    // Nothing written: a new image, a new range, Buffer Clear.
    void Reset();

    SourceId AddSource(SourceKind kind, std::string name);
    const WriteSource& Source(SourceId id) const { return sources_[id]; }
    // The next source added gets this id.
    SourceId NextSource() const { return static_cast<SourceId>(sources_.size()); }

    // Marks first..last (first <= last) written by source, over whatever
    // was written there before; no overlap is recorded.
    void MarkWritten(std::int64_t first, std::int64_t last, SourceId source);
    // The same by an operation known by its name (one source per name), for
    // anything that writes the image apart from loads and fills.
    void MarkWritten(std::int64_t first, std::int64_t last, std::string_view operation);
    // The source of the operation known by that name, added when new.
    SourceId OperationSource(std::string_view operation);

    // A write by source other than a load's is about to set first..last
    // (first <= last) of image to value, or to the bytes at bytes: records
    // an overlap for each run of written bytes it changes, padding's apart
    // (as everywhere below). Nothing else is
    // changed; MarkWritten follows.
    void CompareFill(const BufferArea& image, std::int64_t first, std::int64_t last,
                     std::uint8_t value, SourceId source);
    void CompareWrite(const BufferArea& image, std::int64_t first, std::int64_t last,
                      const std::uint8_t* bytes, SourceId source);

    // A load is about to place the n (> 0) bytes at start..start+n-1 of
    // image, one record from line of its file (0: a file without lines).
    // Records overlaps where bytes written before differ from the new ones,
    // and marks the bytes written, by that line. Records in ascending order
    // extend the last range in constant time.
    void NoteLoad(const BufferArea& image, std::int64_t start, const std::uint8_t* bytes,
                  std::size_t n, SourceId source, std::uint32_t line) {
        const std::int64_t end = start + static_cast<std::int64_t>(n) - 1;
        if (ranges_.empty() || start > ranges_.back().last) {
            NoteRecordLines(start, end, line);
            if (!ranges_.empty()) {
                WrittenRange& back = ranges_.back();
                if (back.source == source && start == back.last + 1) {
                    back.last = end;
                    back.lastLine = line;
                    return;
                }
            }
            ranges_.push_back(WrittenRange{start, end, source, line, line});
            return;
        }
        NoteLoadSlow(image, start, end, bytes, source, line);
    }

    // Marks first..last written by source, from lines firstLine..lastLine of
    // its file, without comparing bytes: for a run a load has placed over
    // addresses nothing had written (see NextWrittenFrom).
    void AddRun(std::int64_t first, std::int64_t last, SourceId source, std::uint32_t firstLine,
                std::uint32_t lastLine);
    // n bytes now, of one record from line, are about to replace old, at
    // addresses at.., all of them within earlier: records an overlap for
    // each run of bytes that differ. Nothing else is changed.
    void CompareOver(const std::uint8_t* old, const std::uint8_t* now, std::int64_t at,
                     std::int64_t n, SourceId source, std::uint32_t line,
                     const WrittenRange& earlier);
    // Notes that the records of run wrote its bytes last: for loads that
    // mark their bytes with AddRun or compare them with CompareOver, which
    // note no lines, after those.
    void NoteLines(const LineRun& run) { lines_.Put(run); }
    const WrittenLines& Lines() const { return lines_; }
    // The first written address at or after address; INT64_MAX when none.
    std::int64_t NextWrittenFrom(std::int64_t address) const;
    // The last written address before address; INT64_MIN when none.
    std::int64_t LastWrittenBefore(std::int64_t address) const {
        const std::size_t i = FirstEndingAtOrAfter(address);
        return i == 0 ? std::numeric_limits<std::int64_t>::min()
                      : std::min(ranges_[i - 1].last, address - 1);
    }

    // Written bytes of first..last are about to change by a write that
    // compares nothing (a clear): tells the watch.
    void NoteChanging(std::int64_t first, std::int64_t last) const;
    // first..last (first <= last) no longer written: the ranges cut back,
    // the overlaps inside it dropped (those that reach out of it keep their
    // parts outside).
    void Unmark(std::int64_t first, std::int64_t last);
    // Who is told before written bytes change (none: nobody).
    void Watch(WrittenBytesWatch* watch) { watch_.Set(watch); }

    const std::vector<WrittenRange>& Ranges() const { return ranges_; }
    const std::vector<Overlap>& Overlaps() const { return overlaps_; }
    // Every overlap, the ones not kept included.
    std::uint64_t OverlapCount() const { return overlaps_.size() + droppedOverlaps_; }

    std::int64_t BytesWritten() const;
    bool IsWritten(std::int64_t address) const;
    bool AnyWritten(std::int64_t first, std::int64_t last) const;
    // The index of the first range that ends at or after address.
    std::size_t FirstEndingAtOrAfter(std::int64_t address) const;

    // Marks every unwritten byte of first..last (first <= last) written by
    // source (one that wrote nothing yet) and calls onGap(gapFirst, gapLast) for each such run, in
    // ascending order, after the set holds them. One pass over the ranges of
    // first..last and one move of those above it, however many gaps there
    // are. Returns how many bytes it marked.
    template <typename OnGap>
    std::int64_t MarkGaps(std::int64_t first, std::int64_t last, SourceId source, OnGap&& onGap) {
        const auto [from, to] = InsertGaps(first, last, source);
        std::int64_t marked = 0;
        for (std::size_t i = from; i < to; ++i) {
            const WrittenRange& r = ranges_[i];
            if (r.source == source && r.first >= first && r.last <= last) {
                onGap(r.first, r.last);
                marked += r.last - r.first + 1;
            }
        }
        return marked;
    }

    // Loads note what they place only while this is on (it is, always, but
    // for measuring what the noting costs).
    bool Tracking() const { return tracking_; }
    void SetTracking(bool on) { tracking_ = on; }

  private:
    // An undo puts the parts back as they were.
    friend class UndoHistory;

    // The gaps of first..last put in as ranges of source; returns the span
    // of indexes that now covers first..last.
    std::pair<std::size_t, std::size_t> InsertGaps(std::int64_t first, std::int64_t last,
                                                   SourceId source);
    void Write(const WrittenRange& range, const BufferArea* image, const std::uint8_t* bytes);
    void NoteLoadSlow(const BufferArea& image, std::int64_t start, std::int64_t end,
                      const std::uint8_t* bytes, SourceId source, std::uint32_t line);
    // Records an overlap at first..last of a record of source from line,
    // over earlier; the earlier lines are looked up only for an overlap
    // that is kept.
    void AddOverlap(std::int64_t first, std::int64_t last, SourceId source, std::uint32_t line,
                    const WrittenRange& earlier);
    // Whether the bytes of earlier were written by padding.
    bool OverPadding(const WrittenRange& earlier) const {
        return earlier.source < sources_.size() && IsPadding(sources_[earlier.source].kind);
    }
    void NoteRecordLines(std::int64_t first, std::int64_t last, std::uint32_t line) {
        if (line != 0 && last - first < kMaxLineRecord) {
            lines_.Put(LineRun{first, last, line, static_cast<std::uint8_t>(last - first + 1), 0});
        }
    }

    std::vector<WrittenRange> ranges_;
    std::vector<Overlap> overlaps_;
    std::uint64_t droppedOverlaps_ = 0;
    // The write whose overlaps are being kept, and how many of them are.
    SourceId capSource_ = kNoSource;
    std::size_t capKept_ = 0;
    WrittenLines lines_;
    std::vector<WriteSource> sources_;
    bool tracking_ = true;
    WatchLink watch_;
};

// A file's line number as a range keeps it.
inline std::uint32_t RangeLine(std::int64_t line) {
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(line < 0 ? 0 : (line > kMax ? kMax : line));
}

} // namespace quillon
