/*
 * Records which source last wrote each part of an image, as ascending ranges that do not overlap,
 * and lists the places where a later write changed bytes written before. Marking goes through
 * Write, which cuts, joins and replaces ranges, while AddRun and InsertGaps take shorter ways
 * where nothing is overwritten. Comparisons read the old bytes from the image, so they must run
 * before the new ones are stored there. They find changed runs and hand them to AddOverlap, which
 * joins, keeps or counts them. Lookups rest on the binary search in FirstEndingAtOrAfter, and so
 * on the order of the ranges.
 */
#include "image/WrittenRanges.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

// Lines of two ranges of one source joined; 0 stands for none.
void JoinLines(WrittenRange& into, const WrittenRange& other) {
    // A plain minimum would let the 0 of a range without lines win: 0 joined with 12 must give 12,
    // and 5 joined with 0 must stay 5. The maximum below needs no such test, since 0 is under
    // every real line.
    if (other.firstLine != 0 && (into.firstLine == 0 || other.firstLine < into.firstLine)) {
        into.firstLine = other.firstLine;
    }
    into.lastLine = std::max(into.lastLine, other.lastLine);
}

} // namespace

void WrittenRanges::Reset() {
    ranges_.clear();
    // Clearing alone keeps the capacity; this asks for the memory to be given back.
    ranges_.shrink_to_fit();
    overlaps_.clear();
    overlaps_.shrink_to_fit();
    droppedOverlaps_ = 0;
    // Ids start again at 0 once the sources are gone, so a count left here would be charged to a
    // new source that gets the same id.
    capSource_ = kNoSource;
    capKept_ = 0;
    lines_.Reset();
    sources_.clear();
}

SourceId WrittenRanges::AddSource(SourceKind kind, std::string name) {
    sources_.push_back(WriteSource{kind, std::move(name)});
    return static_cast<SourceId>(sources_.size() - 1);
}

void WrittenRanges::MarkWritten(std::int64_t first, std::int64_t last, SourceId source) {
    Write(WrittenRange{first, last, source, 0, 0}, nullptr, nullptr);
}

void WrittenRanges::AddRun(std::int64_t first, std::int64_t last, SourceId source,
                           std::uint32_t firstLine, std::uint32_t lastLine) {
    // With at least one free byte after the last range there is nothing to cut or join, so the run
    // is appended. After a range ending at 0x0F, a run from 0x11 is appended, but one from 0x10
    // goes to Write, which joins it if the source is the same.
    if (ranges_.empty() || first > ranges_.back().last + 1) {
        ranges_.push_back(WrittenRange{first, last, source, firstLine, lastLine});
        return;
    }
    Write(WrittenRange{first, last, source, firstLine, lastLine}, nullptr, nullptr);
}

// Counts the gaps first, so that the vector grows once. For 0..9 with 2..3 and 6..7 written it
// finds 0..1, 4..5 and 8..9, and five ranges replace two. New gaps are not joined to neighbours,
// which is why source must have written nothing yet.
std::pair<std::size_t, std::size_t> WrittenRanges::InsertGaps(std::int64_t first, std::int64_t last,
                                                              SourceId source) {
    const std::size_t from = FirstEndingAtOrAfter(first);
    std::size_t to = from;
    std::size_t gaps = 0;
    std::int64_t next = first;
    // next is the lowest address not yet accounted for. A range that begins below first only moves
    // it on and counts no gap.
    for (; to < ranges_.size() && ranges_[to].first <= last; ++to) {
        gaps += ranges_[to].first > next ? 1 : 0;
        next = ranges_[to].last + 1;
    }
    gaps += next <= last ? 1 : 0;
    if (gaps == 0) {
        return {from, to};
    }
    // The ranges above first..last move up once; those within it and the
    // gaps between them are then laid down from the top.
    const std::size_t size = ranges_.size();
    ranges_.resize(size + gaps);
    std::move_backward(ranges_.begin() + static_cast<std::ptrdiff_t>(to),
                       ranges_.begin() + static_cast<std::ptrdiff_t>(size), ranges_.end());
    // Filling runs downwards from here. The slot written stays at or above index i, because one
    // slot is held free for each gap still to come, so no range is overwritten before it is read.
    std::size_t at = to + gaps;
    std::int64_t high = last; // the top of what is still to be laid down
    for (std::size_t i = to; i-- > from;) {
        const WrittenRange r = ranges_[i];
        // False for a range that reaches last or beyond it, and for one that touches the range
        // above: no gap lies there.
        if (r.last < high) {
            ranges_[--at] = WrittenRange{r.last + 1, high, source, 0, 0};
        }
        ranges_[--at] = r;
        high = r.first - 1;
    }
    if (first <= high) {
        ranges_[--at] = WrittenRange{first, high, source, 0, 0};
    }
    // The gaps took slots inside the span, so its end moves up by their number while its start
    // stays.
    return {from, to + gaps};
}

std::int64_t WrittenRanges::NextWrittenFrom(std::int64_t address) const {
    const std::size_t i = FirstEndingAtOrAfter(address);
    if (i == ranges_.size()) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // The range found may begin below address: with 0x10..0x1F written, 0x18 gives 0x18 and 0x05
    // gives 0x10.
    return std::max(ranges_[i].first, address);
}

SourceId WrittenRanges::OperationSource(std::string_view operation) {
    for (SourceId i = 0; i < sources_.size(); ++i) {
        // The kind is compared too, so that a file with the same name as an operation is not taken
        // for it. One id per name lets touching writes of one operation join into one range.
        if (sources_[i].kind == SourceKind::Operation && sources_[i].name == operation) {
            return i;
        }
    }
    return AddSource(SourceKind::Operation, std::string(operation));
}

void WrittenRanges::MarkWritten(std::int64_t first, std::int64_t last, std::string_view operation) {
    MarkWritten(first, last, OperationSource(operation));
}

namespace {

// The first of p[0, n) that is not value, n when none is: eight at a time.
std::size_t SkipValue(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
    // The multiplication repeats value in all eight bytes: 0xAB gives 0xABABABABABABABAB.
    const std::uint64_t all = 0x0101010101010101ULL * value;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word = 0;
        // memcpy reads the word at any alignment.
        std::memcpy(&word, p + i, 8);
        if (word != all) {
            break;
        }
    }
    // Finds the exact byte within the word that differed, or goes through the last bytes, fewer
    // than eight.
    while (i < n && p[i] == value) {
        ++i;
    }
    return i;
}

// How many runs of bytes that are not value p[0, n) holds: what a fill over
// gigabytes of loaded data counts once it keeps no more overlaps, at the
// speed of reading it where the processor has vector instructions.
std::uint64_t CountRunsNot(const std::uint8_t* p, std::size_t n, std::uint8_t value) {
    // A run is counted at its first byte, one that differs from value while the byte before it
    // does not. With value FF, the bytes 01 FF 02 03 hold two runs.
    std::uint64_t runs = 0;
    bool before = false; // whether the byte before p[i] is not value
    std::size_t i = 0;
#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    const __m128i zero = _mm_setzero_si128();
    __m128i last = zero;  // the block before, FF where a byte is not value
    __m128i count = zero; // starts of runs per lane, up to 255
    __m128i total = zero;
    int blocks = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Comparing the equality mask with zero inverts it: FF where the byte is not value.
        const __m128i differs = _mm_cmpeq_epi8(_mm_cmpeq_epi8(x, v), zero);
        // Each lane gets the mask of the byte before it. Lane 0 takes lane 15 of the block before,
        // so a run that crosses the border is not counted again.
        const __m128i previous = _mm_or_si128(_mm_slli_si128(differs, 1), _mm_srli_si128(last, 15));
        // The start of a run is FF here, which is -1 in a byte, so subtracting it adds 1 to the
        // lane.
        count = _mm_sub_epi8(count, _mm_andnot_si128(previous, differs));
        last = differs;
        // A lane grows by at most 1 a block, so after 255 blocks it may be full and one more could
        // wrap it to 0. The sums go to two 64-bit halves first.
        if (++blocks == 255) {
            total = _mm_add_epi64(total, _mm_sad_epu8(count, zero));
            count = zero;
            blocks = 0;
        }
    }
    total = _mm_add_epi64(total, _mm_sad_epu8(count, zero));
    runs = static_cast<std::uint64_t>(_mm_cvtsi128_si64(total)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    // Carries the state over to the byte loop, so that a run reaching into the tail is not counted
    // twice.
    before = i > 0 && p[i - 1] != value;
#endif
    for (; i < n; ++i) {
        const bool differs = p[i] != value;
        runs += differs && !before ? 1 : 0;
        before = differs;
    }
    return runs;
}

} // namespace

// Walks the written parts of first..last and splits each into runs that differ from value. A fill
// with FF over 01 02 FF 03 at 0x100 gives the overlaps 0x100..0x101 and 0x103..0x103.
void WrittenRanges::CompareFill(const BufferArea& image, std::int64_t first, std::int64_t last,
                                std::uint8_t value, SourceId source) {
    for (std::size_t k = FirstEndingAtOrAfter(first); k < ranges_.size(); ++k) {
        const WrittenRange& r = ranges_[k];
        if (r.first > last) {
            break;
        }
        const std::int64_t a = std::max(r.first, first);
        const auto n = static_cast<std::size_t>(std::min(r.last, last) - a + 1);
        // Padding changes too, though it is no overlap.
        watch_.Changing(a, a + static_cast<std::int64_t>(n) - 1);
        if (OverPadding(r)) {
            continue;
        }
        const std::uint8_t* p = image.At(a);
        for (std::size_t i = SkipValue(p, n, value); i < n; i += SkipValue(p + i, n - i, value)) {
            // Once this write keeps no more, the rest is only counted (none
            // can run on from the last kept: an unchanged byte lies between).
            if (source == capSource_ && capKept_ >= kMaxOverlaps) {
                // The break leaves this range only: the ranges after it must still be reported to
                // the watch and counted.
                droppedOverlaps_ += CountRunsNot(p + i, n - i, value);
                break;
            }
            // The next byte equal to value ends the changed run; without one it goes on to the end
            // of this part.
            const void* hit = std::memchr(p + i, value, n - i);
            const std::size_t end =
                hit == nullptr
                    ? n
                    : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p);
            AddOverlap(a + static_cast<std::int64_t>(i), a + static_cast<std::int64_t>(end) - 1,
                       source, 0, r);
            i = end;
        }
    }
}

void WrittenRanges::CompareWrite(const BufferArea& image, std::int64_t first, std::int64_t last,
                                 const std::uint8_t* bytes, SourceId source) {
    for (std::size_t k = FirstEndingAtOrAfter(first); k < ranges_.size(); ++k) {
        const WrittenRange& r = ranges_[k];
        if (r.first > last) {
            break;
        }
        const std::int64_t a = std::max(r.first, first);
        const std::int64_t b = std::min(r.last, last);
        // bytes starts at address first, so the part from a begins a - first bytes into it.
        CompareOver(image.At(a), bytes + (a - first), a, b - a + 1, source, 0, r);
    }
}

void WrittenRanges::NoteLoadSlow(const BufferArea& image, std::int64_t start, std::int64_t end,
                                 const std::uint8_t* bytes, SourceId source, std::uint32_t line) {
    // Write comes first because its comparison looks up the lines that wrote the old bytes. Noting
    // the new record before it would name this record as the earlier one.
    Write(WrittenRange{start, end, source, line, line}, &image, bytes);
    NoteRecordLines(start, end, line);
}

// Puts first..last in place for source. With image and bytes (a load) the
// parts written before are compared with the new bytes first.
void WrittenRanges::Write(const WrittenRange& range, const BufferArea* image,
                          const std::uint8_t* bytes) {
    const std::int64_t first = range.first;
    const std::int64_t last = range.last;
    const SourceId source = range.source;
    const std::uint32_t line = range.firstLine;
    // Searching from first - 1, and going on to last + 1 below, takes in ranges that merely touch,
    // so that those of the same source are joined.
    const std::size_t from = FirstEndingAtOrAfter(first - 1);
    std::size_t to = from;
    WrittenRange merged = range;
    // Around the new range at most one piece of another source stays on
    // each side: the ranges are apart from one another.
    std::array<WrittenRange, 2> before{};
    std::array<WrittenRange, 2> after{};
    std::size_t nBefore = 0;
    std::size_t nAfter = 0;
    for (; to < ranges_.size() && ranges_[to].first <= last + 1; ++to) {
        const WrittenRange r = ranges_[to];
        const std::int64_t a = std::max(r.first, first);
        const std::int64_t b = std::min(r.last, last);
        // a > b for a range that only touches the new one: it has no bytes to compare.
        if (a <= b && image != nullptr) {
            CompareOver(image->At(a), bytes + (a - first), a, b - a + 1, source, line, r);
        }
        // A range of the same source is absorbed whole, even where it reaches outside first..last,
        // and its lines widen the merged span.
        if (r.source == source) {
            merged.first = std::min(merged.first, r.first);
            merged.last = std::max(merged.last, r.last);
            JoinLines(merged, r);
            continue;
        }
        // One range can leave a piece on both sides: 40..49 written into 0..99 of another source
        // leaves 0..39 and 50..99. Both keep the line span of the whole range. A range that only
        // touches comes through unchanged.
        if (r.first < first) {
            WrittenRange piece = r;
            piece.last = std::min(r.last, first - 1);
            before[nBefore++] = piece;
        }
        if (r.last > last) {
            WrittenRange piece = r;
            piece.first = std::max(r.first, last + 1);
            after[nAfter++] = piece;
        }
    }
    std::array<WrittenRange, 5> pieces{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < nBefore; ++i) {
        pieces[n++] = before[i];
    }
    pieces[n++] = merged;
    for (std::size_t i = 0; i < nAfter; ++i) {
        pieces[n++] = after[i];
    }
    // Replace ranges [from, to) by the pieces, moving the tail at most once.
    const std::size_t old = to - from;
    // The slots added are placeholders, which the copy below overwrites.
    if (n > old) {
        ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(to), n - old, WrittenRange{});
    } else if (n < old) {
        ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(from + n),
                      ranges_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    std::copy(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(n),
              ranges_.begin() + static_cast<std::ptrdiff_t>(from));
}

void WrittenRanges::CompareOver(const std::uint8_t* old, const std::uint8_t* now, std::int64_t at,
                                std::int64_t n, SourceId source, std::uint32_t line,
                                const WrittenRange& earlier) {
    // The watch hears of the whole part before the early return, so also of bytes that turn out
    // equal and of padding.
    watch_.Changing(at, at + n - 1);
    if (OverPadding(earlier) || std::memcmp(old, now, static_cast<std::size_t>(n)) == 0) {
        return;
    }
    // Skips equal bytes, then takes differing ones. Old 11 22 33 44 against new 11 00 00 44
    // records at + 1..at + 2; equal bytes at the end leave an empty run, which is not recorded.
    for (std::int64_t i = 0; i < n;) {
        while (i < n && old[i] == now[i]) {
            ++i;
        }
        const std::int64_t from = i;
        while (i < n && old[i] != now[i]) {
            ++i;
        }
        if (from < i) {
            AddOverlap(at + from, at + i - 1, source, line, earlier);
        }
    }
}

void WrittenRanges::AddOverlap(std::int64_t first, std::int64_t last, SourceId source,
                               std::uint32_t line, const WrittenRange& earlier) {
    // The lines that wrote first..last before, where they are known; else
    // those of the whole earlier range.
    const auto earlierLines = [&](std::uint32_t& low, std::uint32_t& high) {
        // A first line of 0 means that a source without lines wrote these bytes last. lines_ may
        // still hold lines of a text file from before that, so it must not be asked.
        if (earlier.firstLine == 0 || !lines_.LinesOf(first, last, low, high)) {
            low = earlier.firstLine;
            high = earlier.lastLine;
        }
    };
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!overlaps_.empty()) {
        Overlap& p = overlaps_.back();
        if (p.source == source && p.earlier == earlier.source && first == p.last + 1) {
            earlierLines(low, high);
            p.last = last;
            p.firstLine = std::min(p.firstLine, line);
            p.lastLine = std::max(p.lastLine, line);
            p.earlierFirstLine = std::min(p.earlierFirstLine, low);
            p.earlierLastLine = std::max(p.earlierLastLine, high);
            return;
        }
    }
    // The count belongs to the source in capSource_, so the first overlap of a different one
    // starts it at 0.
    if (source != capSource_) {
        capSource_ = source;
        capKept_ = 0;
    }
    if (capKept_ >= kMaxOverlaps) {
        ++droppedOverlaps_;
        return;
    }
    earlierLines(low, high);
    overlaps_.push_back(Overlap{first, last, source, line, line, earlier.source, low, high});
    ++capKept_;
}

void WrittenRanges::NoteChanging(std::int64_t first, std::int64_t last) const {
    // Spares the search when nobody watches.
    if (!watch_.On()) {
        return;
    }
    for (std::size_t k = FirstEndingAtOrAfter(first); k < ranges_.size(); ++k) {
        const WrittenRange& r = ranges_[k];
        if (r.first > last) {
            break;
        }
        // Cut to the part that is written: the gaps between ranges are not reported.
        watch_.Changing(std::max(r.first, first), std::min(r.last, last));
    }
}

void WrittenRanges::Unmark(std::int64_t first, std::int64_t last) {
    const std::size_t from = FirstEndingAtOrAfter(first);
    std::size_t to = from;
    while (to < ranges_.size() && ranges_[to].first <= last) {
        ++to;
    }
    // What stays of the ranges reaching in: a piece below first, one above last.
    std::array<WrittenRange, 2> pieces{};
    std::size_t n = 0;
    // from < to guards the access, since from may be the size of the vector. If a single range
    // spans first..last, both tests hold and it is split: 40..49 taken out of 0..99 leaves 0..39
    // and 50..99.
    if (from < to && ranges_[from].first < first) {
        pieces[n] = ranges_[from];
        pieces[n++].last = first - 1;
    }
    if (from < to && ranges_[to - 1].last > last) {
        pieces[n] = ranges_[to - 1];
        pieces[n++].first = last + 1;
    }
    // Makes the iterator anew from the index, because the erase invalidates those at and after
    // from.
    const auto at = [&](std::size_t i) { return ranges_.begin() + static_cast<std::ptrdiff_t>(i); };
    ranges_.erase(at(from), at(to));
    ranges_.insert(at(from), pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(n));

    std::vector<Overlap> kept;
    kept.reserve(overlaps_.size());
    // Overlaps stand in the order they were recorded, not by address, so the whole list is gone
    // through. One that reaches out on both sides becomes two; the count of those not kept stays
    // as it is.
    for (const Overlap& o : overlaps_) {
        if (o.last < first || o.first > last) {
            kept.push_back(o);
            continue;
        }
        if (o.first < first) {
            kept.push_back(o);
            kept.back().last = first - 1;
        }
        if (o.last > last) {
            kept.push_back(o);
            kept.back().first = last + 1;
        }
    }
    overlaps_ = std::move(kept);
}

std::int64_t WrittenRanges::BytesWritten() const {
    std::int64_t total = 0;
    for (const WrittenRange& r : ranges_) {
        // The ranges share no byte, so nothing is counted twice.
        total += r.last - r.first + 1;
    }
    return total;
}

std::size_t WrittenRanges::FirstEndingAtOrAfter(std::int64_t address) const {
    // Works because the ends ascend along with the starts. With 0..9 and 20..29, address 9 gives
    // 0, 10 gives 1, and 30 gives 2, the size, which callers must check before indexing.
    const auto it = std::partition_point(ranges_.begin(), ranges_.end(),
                                         [&](const WrittenRange& r) { return r.last < address; });
    return static_cast<std::size_t>(it - ranges_.begin());
}

bool WrittenRanges::IsWritten(std::int64_t address) const {
    return AnyWritten(address, address);
}

bool WrittenRanges::AnyWritten(std::int64_t first, std::int64_t last) const {
    const std::size_t i = FirstEndingAtOrAfter(first);
    // One range is enough to test: those below it end before first, and those above it start even
    // higher.
    return i < ranges_.size() && ranges_[i].first <= last;
}

} // namespace quillon
