#pragma once

#include "image/BufferArea.h"
#include "image/WrittenRanges.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace quillon {

// Where a run of bytes that a file gives for one address lands: count bytes
// (0 for a record without data) from address start on, beginning with the
// run's byte number skip. outside: nothing of it reaches the window.
struct Landing {
    bool outside = true;
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::int64_t skip = 0;
};

// The bytes a file gives for addresses outside the window (after the
// offset): how many, and the lowest and highest such address. Addresses
// far above any image (an ELF section at 2^62 or more) need not fit the
// signed span: they are counted in count too but their span is kept apart,
// unsigned.
struct OutsideBytes {
    std::uint64_t count = 0;
    std::int64_t first = 0; // meaningful while count > farCount
    std::int64_t last = 0;
    std::uint64_t farCount = 0;
    std::uint64_t farFirst = 0; // meaningful while farCount > 0
    std::uint64_t farLast = 0;

    void Add(std::int64_t from, std::int64_t to) {
        if (from > to) {
            return;
        }
        const bool none = count == farCount;
        first = none ? from : std::min(first, from);
        last = none ? to : std::max(last, to);
        count += static_cast<std::uint64_t>(to - from + 1);
    }
    // n bytes at from..to, far up (n: more than the span when spans of
    // several sections are joined).
    void AddFar(std::uint64_t from, std::uint64_t to, std::uint64_t n) {
        farFirst = farCount == 0 ? from : std::min(farFirst, from);
        farLast = farCount == 0 ? to : std::max(farLast, to);
        farCount += n;
        count += n;
    }
    void Add(const OutsideBytes& other) {
        if (other.count > other.farCount) {
            const bool none = count == farCount;
            first = none ? other.first : std::min(first, other.first);
            last = none ? other.last : std::max(last, other.last);
            count += other.count - other.farCount;
        }
        if (other.farCount > 0) {
            AddFar(other.farFirst, other.farLast, other.farCount);
        }
    }
};

// Copies a record's n (at most 255) bytes into the image. Most records are
// short: fixed-size moves, overlapping at the end, beat a call to memcpy.
inline void PlaceBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            std::memcpy(dst + i, src + i, 16);
        }
        if (i < n) {
            std::memcpy(dst + n - 16, src + n - 16, 16);
        }
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = src[i];
        }
    }
}

// The one place where the bytes of every format (Intel HEX, S-record,
// binary) meet the image: it shifts file addresses by the load offset, cuts
// them to the window and keeps the window inside the image. Readers decode;
// this decides where bytes go and writes them, and notes them in the image's
// written ranges as the file's, with any overlap of bytes written before.
class RecordPlacement {
  public:
    // The window is the caller's to keep inside the image; it is held to the
    // image here as well, since nothing may ever be written outside it.
    RecordPlacement(BufferArea& image, std::int64_t windowFirst, std::int64_t windowLast,
                    std::int64_t offset)
        : image_(image), first_(std::max(windowFirst, image.First)),
          last_(std::min(windowLast, image.Last)), offset_(offset) {}
    // The same, noting what it writes in written as written by file.
    RecordPlacement(BufferArea& image, WrittenRanges& written, std::string file,
                    std::int64_t windowFirst, std::int64_t windowLast, std::int64_t offset)
        : RecordPlacement(image, windowFirst, windowLast, offset) {
        written_ = written.Tracking() ? &written : nullptr;
        file_ = std::move(file);
    }
    // Finish notes the run still open; the destructor does it for a load
    // that did not, unless the memory for it is gone (the load then ended
    // with "Out of Memory" already).
    ~RecordPlacement() {
        try {
            FlushRun();
        } catch (const std::bad_alloc&) {
        }
    }
    void Finish() { FlushRun(); }
    RecordPlacement(const RecordPlacement&) = delete;
    RecordPlacement& operator=(const RecordPlacement&) = delete;

    bool WindowEmpty() const { return first_ > last_; }
    // Whether writing notes anything beside the bytes: then the order of all
    // writes matters, not only that of writes to the same bytes.
    bool Tracking() const { return written_ != nullptr; }
    std::int64_t windowFirst() const { return first_; }
    std::int64_t windowLast() const { return last_; }

    // Where count bytes that the file puts at address and on land. A run
    // that starts inside the window is never outside, even without bytes, so
    // that the reader still tests its checksum.
    Landing Locate(std::int64_t address, std::int64_t count) const {
        const std::int64_t first = address + offset_;
        const std::int64_t last = first + count - 1;
        Landing l;
        if (first >= first_) {
            if (first > last_) {
                return l;
            }
            l.start = first;
        } else {
            if (last < first_) {
                return l;
            }
            l.start = first_;
        }
        l.outside = false;
        l.count = std::max<std::int64_t>(std::min(last, last_) - l.start + 1, 0);
        l.skip = l.start - first;
        return l;
    }

    // Every byte a load writes goes through here, in file order: fill(dst, n)
    // writes the n bytes for addresses start.. and returns how many it wrote
    // (fewer, or a negative value, only when reading the file failed). line
    // is the line the bytes came from, 0 for a binary file; it is what a
    // record of written ranges needs beside the addresses.
    template <typename Fill>
    auto Write(std::int64_t start, std::size_t n, std::int64_t line, Fill&& fill) {
        if (written_ == nullptr || n == 0) {
            return fill(image_.At(start), n);
        }
        const std::int64_t end = start + static_cast<std::int64_t>(n) - 1;
        // Records that follow on one another over addresses nothing had
        // written only extend the run: this keeps the noting off the hot path.
        if (start == runEnd_ + 1 && end < runLimit_) {
            const auto got = fill(image_.At(start), n);
            if (got > 0) {
                FollowSegment(start, static_cast<std::int64_t>(got), line);
                runEnd_ = start + static_cast<std::int64_t>(got) - 1;
                runLastLine_ = line;
            }
            return got;
        }
        const std::int64_t next = BreakRun(start);
        if (next > end) {
            const auto got = fill(image_.At(start), n);
            if (got > 0) {
                StartRun(start, start + static_cast<std::int64_t>(got) - 1, line, next);
                StartSegment(start, static_cast<std::int64_t>(got), line);
            }
            return got;
        }
        // Over bytes written before: the new ones are read aside, compared
        // with the old ones, then placed. A caller that asked for more than
        // the buffer holds gets fewer and comes back for the rest.
        const std::size_t m = std::min(n, kAside);
        const auto got = fill(Aside(), m);
        if (got > 0) {
            const auto placed = static_cast<std::size_t>(got);
            const std::int64_t last = start + static_cast<std::int64_t>(placed) - 1;
            const WrittenRange* earlier = OneEarlierRange(start, last);
            if (earlier != nullptr) {
                // Wholly within one range of another source (a file loaded
                // over the one before it): compared here, and the records
                // that follow run on over it (see PutOutsideRun).
                written_->CompareOver(image_.At(start), aside_.get(), start,
                                      static_cast<std::int64_t>(placed), Source(), RangeLine(line),
                                      *earlier);
                StartOverRun(start, last, line, *earlier);
                StartSegment(start, static_cast<std::int64_t>(placed), line);
            } else {
                written_->NoteLoad(image_, start, aside_.get(), placed, Source(), RangeLine(line));
            }
            std::memcpy(image_.At(start), aside_.get(), placed);
        }
        return got;
    }

    // A record's decoded data, data[0] being the byte for the record's
    // address.
    void Put(const Landing& l, const std::uint8_t* data, std::int64_t line) {
        // Kept small enough to be inlined into the readers' line loops: the
        // two common cases here, the rest out of line.
        const auto n = static_cast<std::size_t>(l.count);
        if (written_ == nullptr) {
            PlaceBytes(image_.At(l.start), data + l.skip, n);
            return;
        }
        if (l.start == runEnd_ + 1 && l.start + l.count <= runLimit_) [[likely]] {
            FollowSegment(l.start, l.count, line);
            PlaceBytes(image_.At(l.start), data + l.skip, n);
            runEnd_ = l.start + l.count - 1;
            runLastLine_ = line;
            return;
        }
        PutOutsideRun(l, data, line);
    }

    // Locate, noting in outside what of the run does not land. For readers
    // that place in file order; the parallel one notes per chunk and adds.
    Landing LocateNoting(std::int64_t address, std::int64_t count) {
        const Landing l = Locate(address, count);
        if (count > 0 && (l.outside || l.count != count)) [[unlikely]] {
            NoteCut(outside_, address, count, l);
        }
        return l;
    }
    // Notes into what of count bytes at the file's address l leaves out.
    void NoteCut(OutsideBytes& into, std::int64_t address, std::int64_t count,
                 const Landing& l) const {
        const std::int64_t first = address + offset_;
        const std::int64_t last = first + count - 1;
        if (l.outside) {
            into.Add(first, last);
            return;
        }
        into.Add(first, l.start - 1);
        into.Add(l.start + l.count, last);
    }
    const OutsideBytes& Outside() const { return outside_; }
    void AddOutside(const OutsideBytes& more) { outside_.Add(more); }

    // For a record of count bytes at the file's address, wholly inside the
    // window, that Put would place on its inline path: notes it as Put would
    // and returns where its bytes go. nullptr for any other record, which
    // then goes through Locate and Put.
    std::uint8_t* ExtendRun(std::int64_t address, std::int64_t count, std::int64_t line) {
        const std::int64_t first = address + offset_;
        if (first < first_ || first + count - 1 > last_) {
            return nullptr;
        }
        if (written_ == nullptr) {
            return image_.At(first);
        }
        if (first == runEnd_ + 1 && first + count <= runLimit_) {
            FollowSegment(first, count, line);
            runEnd_ = first + count - 1;
            runLastLine_ = line;
            return image_.At(first);
        }
        return nullptr;
    }

    // For loads decoded on several threads at once: places the bytes and
    // notes nothing. What such writes place is noted afterwards, in file
    // order, through WrittenBefore, NoteRun and ResumeRun.
    void PlaceOnly(const Landing& l, const std::uint8_t* data) {
        PlaceBytes(image_.At(l.start), data + l.skip, static_cast<std::size_t>(l.count));
    }
    // Whether any of first..last was written before: by what came before
    // the load, or by the load itself so far.
    bool WrittenBefore(std::int64_t first, std::int64_t last) const {
        return (runEnd_ >= runFirst_ && first <= runEnd_ && last >= runFirst_) ||
               written_->AnyWritten(first, last);
    }
    // Notes bytes first..last, from lines firstLine..lastLine, placed by
    // PlaceOnly over nothing written before: the run Put would have made of
    // the records that follow on one another there.
    void NoteRun(std::int64_t first, std::int64_t last, std::int64_t firstLine,
                 std::int64_t lastLine) {
        FlushRun();
        written_->AddRun(first, last, Source(), RangeLine(firstLine), RangeLine(lastLine));
    }
    // The lines of records placed by PlaceOnly, noted beside their runs.
    void NoteLines(const LineRun& run) { written_->NoteLines(run); }
    // The same for the last such run, which is kept open as Put keeps its
    // own, so that the records after it run on as they would have.
    void ResumeRun(std::int64_t first, std::int64_t last, std::int64_t firstLine,
                   std::int64_t lastLine) {
        FlushRun();
        StartRun(first, last, firstLine, written_->NextWrittenFrom(first));
        runLastLine_ = lastLine;
        // Its lines were noted with NoteLines: the records after it start
        // a segment of their own.
    }

  private:
    static constexpr std::size_t kAside = std::size_t{1} << 16;

    // Out of line and cold, so that the line loops keep their registers.
    [[gnu::cold, gnu::noinline]] void PutOutsideRun(const Landing& l, const std::uint8_t* data,
                                                    std::int64_t line);
    // The lines of records placed as the run grows downwards, as
    // FollowSegment keeps them going up: one entry for records of one
    // length on lines that follow one another.
    void FollowDownSegment(std::int64_t start, std::int64_t count, std::int64_t line) {
        if (downLength_ > 0 && count == downLength_ && line == downLine_ + 1 &&
            start + count == downFirst_) {
            downFirst_ = start;
            downLine_ = line;
            return;
        }
        FlushDownSegment();
        if (line > 0 && count <= kMaxLineRecord) {
            downFirst_ = start;
            downLast_ = start + count - 1;
            downLine_ = line;
            downLength_ = count;
        }
    }
    void FlushDownSegment() {
        if (downLength_ > 0) {
            written_->NoteLines(LineRun{downFirst_, downLast_, RangeLine(downLine_),
                                        static_cast<std::uint8_t>(downLength_), 0, -1});
        }
        downLength_ = 0;
    }
    // Whether a record of count bytes at start, just below the run, lands
    // on nothing written: the run then grows downwards.
    bool ExtendsRunDown(std::int64_t start, std::int64_t count) {
        if (overActive_ || runEnd_ < runFirst_ || start + count != runFirst_) {
            return false;
        }
        if (!runFloorKnown_) {
            runFloor_ = written_->LastWrittenBefore(runFirst_);
            runFloorKnown_ = true;
        }
        return start > runFloor_;
    }

    // The count bytes from start on, of the record from line, follow the
    // run: they carry the segment on when they are a record of its length
    // on its next line.
    void FollowSegment(std::int64_t start, std::int64_t count, std::int64_t line) {
        if (count == segLength_ && line == segLastLine_ + 1) [[likely]] {
            segLastLine_ = line;
            return;
        }
        if (count > 0) {
            NextSegment(start, count, line);
        }
    }
    [[gnu::cold, gnu::noinline]] void NextSegment(std::int64_t start, std::int64_t count,
                                                  std::int64_t line) {
        FlushSegment();
        StartSegment(start, count, line);
    }
    void StartSegment(std::int64_t start, std::int64_t count, std::int64_t line) {
        // Lines are kept for records of text files, which are short.
        if (line > 0 && count <= kMaxLineRecord) {
            segFirst_ = start;
            segLength_ = count;
            segFirstLine_ = segLastLine_ = line;
        }
    }
    // The segment ends where the run does.
    void FlushSegment() {
        if (segLength_ > 0) {
            written_->NoteLines(LineRun{segFirst_, runEnd_, RangeLine(segFirstLine_),
                                        static_cast<std::uint8_t>(segLength_), 0});
        }
        segLength_ = 0;
        segLastLine_ = -2;
    }

    // Puts the run into the written ranges; returns the first written
    // address at or after start.
    std::int64_t BreakRun(std::int64_t start) {
        FlushRun();
        return written_->NextWrittenFrom(start);
    }
    void StartRun(std::int64_t first, std::int64_t last, std::int64_t line, std::int64_t limit) {
        runFirst_ = first;
        runEnd_ = last;
        runLimit_ = limit;
        runFloorKnown_ = false;
        runDownEnd_ = std::numeric_limits<std::int64_t>::min();
        runFirstLine_ = runLastLine_ = line;
    }
    // The range of another source that holds all of first..last, if one does.
    const WrittenRange* OneEarlierRange(std::int64_t first, std::int64_t last) const {
        const std::vector<WrittenRange>& ranges = written_->Ranges();
        const std::size_t i = written_->FirstEndingAtOrAfter(first);
        if (i < ranges.size() && ranges[i].first <= first && last <= ranges[i].last &&
            ranges[i].source != source_) {
            return &ranges[i];
        }
        return nullptr;
    }
    // A run over one earlier range: not taken by Put's inline case (its
    // limit lets nothing in), so that every record is compared first.
    void StartOverRun(std::int64_t first, std::int64_t last, std::int64_t line,
                      const WrittenRange& earlier) {
        StartRun(first, last, line, std::numeric_limits<std::int64_t>::min());
        over_ = earlier;
        overActive_ = true;
    }
    void FlushRun() {
        if (written_ != nullptr && runEnd_ >= runFirst_) {
            written_->AddRun(runFirst_, runEnd_, Source(), RangeLine(runFirstLine_),
                             RangeLine(runLastLine_));
            FlushSegment();
            FlushDownSegment();
        }
        runFirst_ = 0;
        runEnd_ = -2;
        runDownEnd_ = std::numeric_limits<std::int64_t>::min();
        overActive_ = false;
    }
    SourceId Source() {
        if (source_ == kNoSource) {
            source_ = written_->AddSource(SourceKind::File, file_);
        }
        return source_;
    }
    std::uint8_t* Aside() {
        if (!aside_) {
            aside_ = std::make_unique<std::uint8_t[]>(kAside);
        }
        return aside_.get();
    }

    BufferArea& image_;
    std::int64_t first_;
    std::int64_t last_;
    std::int64_t offset_;
    OutsideBytes outside_;

    WrittenRanges* written_ = nullptr;
    std::string file_;
    SourceId source_ = kNoSource;
    // The run of bytes placed last, not yet in the written ranges; records
    // extend it while they stay below runLimit_, the next written address.
    std::int64_t runFirst_ = 0;
    std::int64_t runEnd_ = -2;
    std::int64_t runLimit_ = 0;
    // The last written address below the run, looked up once a record comes
    // that ends where the run begins (a file written from the top down).
    std::int64_t runFloor_ = 0;
    bool runFloorKnown_ = false;
    // The end and the line of the last record placed while the run grew
    // downwards (the last record of all while runLastLine_ is its line).
    std::int64_t runDownEnd_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t runDownLine_ = 0;
    // The records of the run's downward segment not noted yet (none while
    // downLength_ is 0): downFirst_..downLast_, the lowest on downLine_.
    std::int64_t downFirst_ = 0;
    std::int64_t downLast_ = 0;
    std::int64_t downLine_ = 0;
    std::int64_t downLength_ = 0;
    std::int64_t runFirstLine_ = 0;
    std::int64_t runLastLine_ = 0;
    // The run's last records that share one length on lines that follow
    // one another (none when segLength_ is 0): what the written lines learn
    // of the run, one entry for them all, when the pattern breaks.
    std::int64_t segFirst_ = 0;
    std::int64_t segLength_ = 0;
    std::int64_t segFirstLine_ = 0;
    std::int64_t segLastLine_ = -2;
    std::unique_ptr<std::uint8_t[]> aside_;
    // For a run over an earlier range: that range as it was when the run
    // began (the set itself learns of the run when it is flushed).
    bool overActive_ = false;
    WrittenRange over_{};
};

} // namespace quillon
