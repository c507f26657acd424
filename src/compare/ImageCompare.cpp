/*
 * Finds where two images differ, looking only at addresses that were written. Each side's written
 * ranges become ascending lists of spans, and set operations on these give what both wrote, what
 * only the image wrote and what only the file wrote, each less the ignored spans. DifferScan
 * compares the bytes of the first list, on several threads when there are many, and joins the runs
 * that were cut between threads. CompareImages then merges the three lists by address. Totals
 * count everything, while the lists stop at maxKept entries.
 */
#include "compare/ImageCompare.h"

#include "base/ThreadPool.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

using Spans = std::vector<AddressSpan>;

// The written addresses, whoever wrote them: ranges that touch are one.
Spans WrittenSpans(const WrittenRanges& written) {
    // Each range is held against the last span only, which is enough as long as Ranges() comes in
    // ascending order. The maximum keeps a span from shrinking when a range lies inside it.
    Spans out;
    for (const WrittenRange& r : written.Ranges()) {
        if (!out.empty() && r.first <= out.back().last + 1) {
            out.back().last = std::max(out.back().last, r.last);
        } else {
            out.push_back({r.first, r.last});
        }
    }
    return out;
}

// The caller's spans may come in any order and overlap, but Without needs them ascending and
// apart. So 30-40, 10-20 and 15-25 become 10-25 and 30-40.
Spans Normalised(std::span<const AddressSpan> spans) {
    Spans sorted(spans.begin(), spans.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const AddressSpan& x, const AddressSpan& y) { return x.first < y.first; });
    Spans out;
    for (const AddressSpan& s : sorted) {
        if (!out.empty() && s.first <= out.back().last + 1) {
            out.back().last = std::max(out.back().last, s.last);
        } else {
            out.push_back(s);
        }
    }
    return out;
}

// Both lists ascending, apart from one another.
Spans Intersection(const Spans& x, const Spans& y) {
    Spans out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() && j < y.size()) {
        const std::int64_t first = std::max(x[i].first, y[j].first);
        const std::int64_t last = std::min(x[i].last, y[j].last);
        if (first <= last) {
            out.push_back({first, last});
        }
        // The span that ends first can meet nothing further, while the other may still reach the
        // next one. With x 0-9 and y 3-5 and 8-12, this gives 3-5 and then 8-9.
        if (x[i].last < y[j].last) {
            ++i;
        } else {
            ++j;
        }
    }
    return out;
}

// The addresses of x that are not in y.
Spans Without(const Spans& x, const Spans& y) {
    Spans out;
    std::size_t j = 0;
    for (const AddressSpan& s : x) {
        // next is the first address of s not yet dealt with. For s 0-99 and y 10-19 and 50-120,
        // the gaps 0-9 and 20-49 are put out, and next ends at 121, past s, so no tail follows.
        std::int64_t next = s.first;
        while (j < y.size() && y[j].last < next) {
            ++j;
        }
        // Runs on an index of its own, because a span of y that reaches past the end of s may also
        // cut the next span of x. j leaves behind only those that end before s begins.
        for (std::size_t k = j; k < y.size() && y[k].first <= s.last; ++k) {
            if (y[k].first > next) {
                out.push_back({next, y[k].first - 1});
            }
            next = std::max(next, y[k].last + 1);
        }
        if (next <= s.last) {
            out.push_back({next, s.last});
        }
    }
    return out;
}

// Calls onRun(from, to) for each maximal run of indexes in 0..n-1 where a
// and b differ, in ascending order.
template <typename OnRun>
void ForEachDifferingRun(const std::uint8_t* a, const std::uint8_t* b, std::int64_t n,
                         OnRun&& onRun) {
    std::int64_t i = 0;
    bool inRun = false;
    std::int64_t runStart = 0;
#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
    // Equal stretches, the usual case, go 64 bytes a step; inside a block
    // the equal-byte mask gives each run's ends by its bits.
    constexpr unsigned kAll = 0xFFFF;
    // A byte of the result is all ones where the two inputs are equal. The loads are the unaligned
    // kind, since the spans may begin at any address.
    const auto equalMask = [&](std::int64_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        return _mm_cmpeq_epi8(x, y);
    };
    while (i + 16 <= n) {
        // Only outside a run: the test proves 64 equal bytes, which would have to close an open
        // run first.
        if (!inRun && i + 64 <= n) {
            const __m128i e = _mm_and_si128(_mm_and_si128(equalMask(i), equalMask(i + 16)),
                                            _mm_and_si128(equalMask(i + 32), equalMask(i + 48)));
            if (static_cast<unsigned>(_mm_movemask_epi8(e)) == kAll) {
                i += 64;
                continue;
            }
        }
        const auto eq = static_cast<unsigned>(_mm_movemask_epi8(equalMask(i)));
        // Nothing changes in this block: it is either all different inside a run or all equal
        // outside one.
        if ((inRun && eq == 0) || (!inRun && eq == kAll)) {
            i += 16;
            continue;
        }
        unsigned from = 0;
        while (from < 16) {
            // The bits, from position from upwards, where the state flips: the next equal byte
            // inside a run, the next differing one outside. If only bytes 3 and 4 differ, the
            // first pass opens a run at 3, the second finds the equal byte 5 and reports 3 to 4,
            // and the third finds nothing and leaves. The flip of inRun keeps the same bit from
            // being found again.
            const unsigned wanted = (inRun ? eq : ~eq & kAll) & (kAll << from);
            if (wanted == 0) {
                break;
            }
            from = static_cast<unsigned>(__builtin_ctz(wanted));
            if (inRun) {
                onRun(runStart, i + from - 1);
            } else {
                runStart = i + from;
            }
            inRun = !inRun;
        }
        i += 16;
    }
#else
    while (i + 8 <= n && !inRun) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        // Copied into integers because a + i and b + i need not be aligned for one. At the first
        // unequal word the byte loop below takes over for all the rest.
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            break;
        }
        i += 8;
    }
#endif
    // Takes what the loop above left, and goes on with a run that is still open from there.
    for (; i < n; ++i) {
        const bool differs = a[i] != b[i];
        if (differs && !inRun) {
            runStart = i;
            inRun = true;
        } else if (!differs && inRun) {
            onRun(runStart, i - 1);
            inRun = false;
        }
    }
    // A run that reaches the last byte has no equal byte after it to close it.
    if (inRun) {
        onRun(runStart, n - 1);
    }
}

// One share of the bytes written in both, scanned on one thread.
struct PartResult {
    // The part's first runs, at most maxKept; runs and bytes go on counting beyond them.
    std::vector<Difference> kept;
    std::uint64_t runs = 0;
    std::uint64_t bytes = 0;
    std::int64_t firstRunStart = -1; // where the part's first run begins
    std::int64_t lastRunEnd = -1;    // where its last run ends
    // The first and last address scanned. As they start, last lies before first, which marks a
    // part that had nothing to scan.
    std::int64_t firstAddress = 0;
    std::int64_t lastAddress = -1;
};

// Treats the spans as one stream of bytes laid end to end, so that it can be cut into even parts
// whatever the gaps between them. Spans 100-109 and 200-219 give the ends 10 and 30, and stream
// offset 12 is address 202. The buffers and spans are held by reference and must outlive the scan.
class DifferScan {
  public:
    DifferScan(const BufferArea& image, const BufferArea& file, const Spans& both,
               std::size_t maxKept)
        : image_(image), file_(file), both_(both), maxKept_(maxKept) {
        ends_.reserve(both.size());
        std::int64_t total = 0;
        for (const AddressSpan& s : both) {
            total += s.last - s.first + 1;
            ends_.push_back(total);
        }
        total_ = total;
    }

    // False when progress asked to stop.
    bool Run(std::vector<Difference>& out, CompareTotals& totals, WorkProgress* progress) {
        // Large compares spread over the pool: they are bound by memory,
        // which one core alone cannot read at full speed.
        constexpr std::int64_t kParallelFrom = std::int64_t{8} << 20;
        constexpr std::int64_t kPartBytes = std::int64_t{4} << 20;
        std::size_t parts = 1;
        if (total_ >= kParallelFrom) {
            ThreadPool& pool = ThreadPool::Shared();
            // Four parts for each worker and four for the caller, so that a slow thread holds up
            // little, but none smaller than 4 MiB. With 3 workers, 8 MiB makes 2 parts and 1 GiB
            // makes 16.
            parts = static_cast<std::size_t>(
                std::min<std::int64_t>(pool.size() * 4 + 4, total_ / kPartBytes));
        }
        std::vector<PartResult> results(parts);
        const auto scan = [&](std::size_t k) {
            // A part ends where the next begins, so rounding loses no byte: 10 bytes in 3 parts
            // are cut at 3 and 6. Each call writes only its own entry of results, so no lock is
            // needed.
            const std::int64_t from =
                total_ * static_cast<std::int64_t>(k) / static_cast<std::int64_t>(parts);
            const std::int64_t to =
                total_ * static_cast<std::int64_t>(k + 1) / static_cast<std::int64_t>(parts);
            ScanPart(from, to, results[k]);
        };
        if (parts == 1) {
            scan(0);
        } else if (progress == nullptr) {
            ThreadPool::Shared().ForEach(parts, scan);
        } else {
            // A quarter of the parts at a time, so that progress is told
            // between.
            const std::size_t round = (parts + 3) / 4;
            // The round is rounded up and so is at least 1: 16 parts go 4 at a time, 2 parts one
            // by one.
            for (std::size_t from = 0; from < parts; from += round) {
                const std::size_t n = std::min(round, parts - from);
                ThreadPool::Shared().ForEach(n, [&](std::size_t k) { scan(from + k); });
                const auto done =
                    total_ * static_cast<std::int64_t>(from + n) / static_cast<std::int64_t>(parts);
                // Also asked after the last round. A no leaves before Join, so out and totals stay
                // as they came in.
                if (!progress->Going(done, total_)) {
                    return false;
                }
            }
        }
        Join(results, out, totals);
        return true;
    }

  private:
    // The bytes at stream offsets from..to-1, the written-in-both spans
    // taken one after another.
    void ScanPart(std::int64_t from, std::int64_t to, PartResult& r) const {
        if (from >= to) {
            return;
        }
        // The first span whose end lies beyond from, which is the one that holds it. With ends 10
        // and 30, offset 10 is already the first byte of the second span, hence upper_bound and
        // not lower_bound.
        auto seg = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), from) -
                                            ends_.begin());
        std::int64_t offset = from;
        bool firstSpan = true;
        while (offset < to && seg < both_.size()) {
            const std::int64_t segStartOffset =
                ends_[seg] - (both_[seg].last - both_[seg].first + 1);
            const std::int64_t first = both_[seg].first + (offset - segStartOffset);
            // Up to the end of the span or of the part, whichever comes first.
            const std::int64_t n = std::min(ends_[seg], to) - offset;
            if (firstSpan) {
                r.firstAddress = first;
                firstSpan = false;
            }
            r.lastAddress = first + n - 1;
            // The callback gets indexes counted from first and turns them into addresses.
            ForEachDifferingRun(image_.At(first), file_.At(first), n,
                                [&](std::int64_t x, std::int64_t y) {
                                    const std::int64_t a = first + x;
                                    const std::int64_t b = first + y;
                                    if (r.runs == 0) {
                                        r.firstRunStart = a;
                                    }
                                    r.lastRunEnd = b;
                                    ++r.runs;
                                    r.bytes += static_cast<std::uint64_t>(b - a + 1);
                                    if (r.kept.size() < maxKept_) {
                                        r.kept.push_back({a, b, DifferenceKind::Differ,
                                                          *image_.At(a), *file_.At(a)});
                                    }
                                });
            offset += n;
            ++seg;
        }
    }

    // Runs cut by a part's end go on in the next part when it begins with
    // a run at the very next address.
    void Join(std::vector<PartResult>& results, std::vector<Difference>& out,
              CompareTotals& totals) const {
        bool backIsLastRun = false; // out.back() is the last run seen so far
        bool full = false;          // a run was left out: none after it is kept
        // Equal at the start, but no part with addresses from 0 up begins at -1, so the first part
        // is not taken for a continuation.
        std::int64_t lastRunEnd = -2;
        std::int64_t lastScanned = -2;
        for (PartResult& r : results) {
            if (r.lastAddress < r.firstAddress) {
                continue;
            }
            if (r.runs > 0) {
                totals.differBytes += r.bytes;
                totals.differRanges += r.runs;
                std::size_t from = 0;
                // The three tests hold only when the cut fell inside a run: this part opens with
                // one, the last one ran to the end of the part before, and no address lies
                // between. Spans do not touch one another, so the last test tells a cut within a
                // span from one at its end.
                if (r.firstRunStart == r.firstAddress && lastRunEnd == lastScanned &&
                    r.firstAddress == lastScanned + 1) {
                    // Both parts counted the run, so one is taken back; the bytes were counted
                    // once each and stay. With 90-99 ending one part and 100-104 opening the next,
                    // out.back() becomes 90-104.
                    --totals.differRanges;
                    if (backIsLastRun && !r.kept.empty()) {
                        out.back().last = r.kept.front().last;
                    } else {
                        // The run being continued is not at the back of out, so its rest has no
                        // entry to extend and must not appear as a run of its own.
                        full = true;
                    }
                    from = 1;
                }
                std::size_t pushed = 0;
                for (std::size_t i = from; i < r.kept.size() && !full; ++i) {
                    if (out.size() == maxKept_) {
                        full = true;
                        break;
                    }
                    out.push_back(r.kept[i]);
                    ++pushed;
                }
                // The part itself left runs out. Taking runs from later parts would put a hole in
                // a list meant to hold the first ones.
                if (r.kept.size() != r.runs) {
                    full = true;
                }
                // True also when the part's only run was merged into out.back(): nothing was
                // pushed and nothing was due, and that entry may grow again in the next part.
                backIsLastRun = !full && pushed == r.kept.size() - std::min(from, r.kept.size());
                lastRunEnd = r.lastRunEnd;
                r.kept = {};
            }
            // Moves on for a part without runs too, so that an older lastRunEnd no longer matches
            // and the next part begins a fresh run.
            lastScanned = r.lastAddress;
        }
    }

    const BufferArea& image_;
    const BufferArea& file_;
    const Spans& both_;
    std::size_t maxKept_;
    std::vector<std::int64_t> ends_; // stream offset just past each span
    std::int64_t total_ = 0;
};

// Adds each span to the totals but to the list only while it has room. The two byte values are 0
// because there is no pair of bytes to show.
void Keep(const Spans& spans, DifferenceKind kind, std::size_t maxKept,
          std::vector<Difference>& out, std::uint64_t& bytes, std::uint64_t& ranges) {
    for (const AddressSpan& s : spans) {
        bytes += static_cast<std::uint64_t>(s.last - s.first + 1);
        ++ranges;
        if (out.size() < maxKept) {
            out.push_back({s.first, s.last, kind, 0, 0});
        }
    }
}

} // namespace

CompareResult CompareImages(const BufferArea& image, const WrittenRanges& imageWritten,
                            const BufferArea& file, const WrittenRanges& fileWritten,
                            std::span<const AddressSpan> ignored, std::size_t maxKept,
                            WorkProgress* progress) {
    const Spans left = WrittenSpans(imageWritten);
    const Spans right = WrittenSpans(fileWritten);
    const Spans skip = Normalised(ignored);
    // If the image wrote 0-99, the file 50-149, and 60-69 is ignored, both is 50-59 and 70-99,
    // only the image has 0-49, and only the file has 100-149.
    const Spans both = Without(Intersection(left, right), skip);

    CompareResult result;
    CompareTotals& t = result.totals;
    std::vector<Difference> differ;
    // A stopped compare returns with no ranges and zero totals.
    if (!DifferScan(image, file, both, maxKept).Run(differ, t, progress)) {
        result.cancelled = true;
        return result;
    }
    std::vector<Difference> imageOnly;
    Keep(Without(Without(left, right), skip), DifferenceKind::OnlyInImage, maxKept, imageOnly,
         t.imageOnlyBytes, t.imageOnlyRanges);
    std::vector<Difference> fileOnly;
    Keep(Without(Without(right, left), skip), DifferenceKind::OnlyInFile, maxKept, fileOnly,
         t.fileOnlyBytes, t.fileOnlyRanges);

    // Each list holds its first maxKept: enough for the first maxKept of all.
    std::vector<Difference>& out = result.ranges;
    out.reserve(std::min(maxKept, differ.size() + imageOnly.size() + fileOnly.size()));
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t k = 0;
    // Stands for a list that is used up and sorts behind the real addresses, so the comparisons
    // below need no extra case for it.
    constexpr std::int64_t kNone = INT64_MAX;
    while (out.size() < maxKept) {
        const std::int64_t x = i < differ.size() ? differ[i].first : kNone;
        const std::int64_t y = j < imageOnly.size() ? imageOnly[j].first : kNone;
        const std::int64_t z = k < fileOnly.size() ? fileOnly[k].first : kNone;
        if (x == kNone && y == kNone && z == kNone) {
            break;
        }
        // The three lists cover separate addresses, so two real entries do not tie, and taking the
        // smallest first address keeps the result ascending.
        if (x <= y && x <= z) {
            out.push_back(differ[i++]);
        } else if (y <= z) {
            out.push_back(imageOnly[j++]);
        } else {
            out.push_back(fileOnly[k++]);
        }
    }
    return result;
}

} // namespace quillon
