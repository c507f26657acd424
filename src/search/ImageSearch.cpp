/*
 * Finds the nearest match of a byte pattern from an address forwards or backwards, in the whole
 * image or only in its written runs. FindForward and FindBackward search from the address to one
 * end and then the remaining starts, through FindFirstIn and FindLastIn. Those clip the starts so
 * that the pattern fits the image, choose one anchor for the search and hand each stretch to
 * ScanForward or ScanBackward. The scans skip to places where the anchor fits and let
 * BytePattern::Matches decide. Written ranges must be in ascending order, since the walks over
 * runs stop early.
 */
#include "search/ImageSearch.h"

#include "records/SimdLevel.h"
#include "search/PairScan.h"

#include <algorithm>
#include <cstring>

namespace quillon {

namespace {

using Match = BytePattern::Match;

// The byte of the pattern the scan looks for. A blank image is all FF and a
// cleared area often 00: a byte that is neither finds fewer false hits.
struct Anchor {
    enum class Kind { Exact, EitherCase, None } kind = Kind::None;
    // Two bytes tested at once where vector instructions are at hand.
    std::size_t offset = 0;
    std::uint8_t byte = 0;  // Exact; the lower case for EitherCase
    std::uint8_t other = 0; // the upper case for EitherCase
    std::optional<BytePair> pair;
};

Anchor ChooseByte(const BytePattern& p) {
    Anchor anchor;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p.match[i] != Match::Exact) {
            continue;
        }
        const bool common = p.bytes[i] == 0xFF || p.bytes[i] == 0x00;
        if (anchor.kind != Anchor::Kind::Exact || !common) {
            anchor = {Anchor::Kind::Exact, i, p.bytes[i], 0, std::nullopt};
            if (!common) {
                return anchor;
            }
        }
    }
    if (anchor.kind == Anchor::Kind::Exact) {
        return anchor;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p.match[i] == Match::EitherCase) {
            const auto lower = static_cast<std::uint8_t>(p.bytes[i] | 0x20);
            return {Anchor::Kind::EitherCase, i, lower, static_cast<std::uint8_t>(lower & 0xDF),
                    std::nullopt};
        }
    }
    return anchor;
}

// The pair is added to the single byte, not put in its place: ChoosePair returns none for a
// pattern with fewer than two bytes to test, and the scan then falls back on the single byte.
Anchor ChooseAnchor(const BytePattern& p) {
    Anchor anchor = ChooseByte(p);
    if (UseSse2()) {
        anchor.pair = ChoosePair(p);
    }
    return anchor;
}

// from may equal end: the length is then 0 and memchr returns null, which ends the loops that go
// on from hit + 1.
const std::uint8_t* Next(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t b) {
    return static_cast<const std::uint8_t*>(
        std::memchr(from, b, static_cast<std::size_t>(end - from)));
}
// end is exclusive, so passing the last hit as end moves the search below it.
const std::uint8_t* Previous(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t b) {
    return static_cast<const std::uint8_t*>(
        memrchr(begin, b, static_cast<std::size_t>(end - begin)));
}

// Starts lo..hi all leave the whole pattern inside bytes the caller may read.
std::optional<std::int64_t> ScanForward(const BufferArea& image, const BytePattern& p,
                                        const Anchor& anchor, std::int64_t lo, std::int64_t hi) {
    // A written run shorter than the pattern arrives here with lo > hi.
    if (lo > hi) {
        return std::nullopt;
    }
    if (anchor.kind == Anchor::Kind::None) {
        return lo;
    }
    if (anchor.pair) {
        const auto found = PairScanForward(image.At(lo), hi - lo + 1, p, *anchor.pair);
        return found ? std::optional<std::int64_t>(lo + *found) : std::nullopt;
    }
    // The scan runs over the anchor's places, not the starts, hence the shift by k: with lo 100,
    // hi 10F and k 2 (addresses in hex) it reads 102..111, and a hit at 105 means start 103.
    const auto k = static_cast<std::int64_t>(anchor.offset);
    const std::uint8_t* base = image.At(lo + k);
    const std::uint8_t* end = image.At(hi + k) + 1;
    const auto check = [&](const std::uint8_t* hit) -> std::optional<std::int64_t> {
        const std::int64_t start = lo + (hit - base);
        if (p.Matches(image.At(start))) {
            return start;
        }
        return std::nullopt;
    };
    if (anchor.kind == Anchor::Kind::Exact) {
        for (const std::uint8_t* hit = Next(base, end, anchor.byte); hit != nullptr;
             hit = Next(hit + 1, end, anchor.byte)) {
            if (const auto start = check(hit)) {
                return start;
            }
        }
        return std::nullopt;
    }
    // Either case: the nearer of the next hit of each; a hit stays valid
    // until the scan has passed it.
    const std::uint8_t* a = Next(base, end, anchor.byte);
    const std::uint8_t* b = Next(base, end, anchor.other);
    while (a != nullptr || b != nullptr) {
        // a and b never point at the same place, as the two cases differ. Taking the lower address
        // keeps the starts ascending, so the first match is the nearest.
        const bool takeA = b == nullptr || (a != nullptr && a < b);
        const std::uint8_t* hit = takeA ? a : b;
        if (const auto start = check(hit)) {
            return start;
        }
        if (takeA) {
            a = Next(hit + 1, end, anchor.byte);
        } else {
            b = Next(hit + 1, end, anchor.other);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> ScanBackward(const BufferArea& image, const BytePattern& p,
                                         const Anchor& anchor, std::int64_t lo, std::int64_t hi) {
    if (lo > hi) {
        return std::nullopt;
    }
    if (anchor.kind == Anchor::Kind::None) {
        return hi;
    }
    if (anchor.pair) {
        const auto found = PairScanBackward(image.At(lo), hi - lo + 1, p, *anchor.pair);
        return found ? std::optional<std::int64_t>(lo + *found) : std::nullopt;
    }
    const auto k = static_cast<std::int64_t>(anchor.offset);
    const std::uint8_t* base = image.At(lo + k);
    const std::uint8_t* end = image.At(hi + k) + 1;
    const auto check = [&](const std::uint8_t* hit) -> std::optional<std::int64_t> {
        const std::int64_t start = lo + (hit - base);
        if (p.Matches(image.At(start))) {
            return start;
        }
        return std::nullopt;
    };
    if (anchor.kind == Anchor::Kind::Exact) {
        for (const std::uint8_t* hit = Previous(base, end, anchor.byte); hit != nullptr;
             hit = Previous(base, hit, anchor.byte)) {
            if (const auto start = check(hit)) {
                return start;
            }
        }
        return std::nullopt;
    }
    const std::uint8_t* a = Previous(base, end, anchor.byte);
    const std::uint8_t* b = Previous(base, end, anchor.other);
    while (a != nullptr || b != nullptr) {
        // Backwards the higher address comes first. The hit not taken is kept, so neither case is
        // scanned twice over the same bytes.
        const bool takeA = b == nullptr || (a != nullptr && a > b);
        const std::uint8_t* hit = takeA ? a : b;
        if (const auto start = check(hit)) {
            return start;
        }
        if (takeA) {
            a = Previous(base, hit, anchor.byte);
        } else {
            b = Previous(base, hit, anchor.other);
        }
    }
    return std::nullopt;
}

// The last address of the run of touching ranges that ranges[i] begins
// (or lies in), and the index past it.
std::pair<std::int64_t, std::size_t> RunEnd(const std::vector<WrittenRange>& ranges,
                                            std::size_t i) {
    std::int64_t last = ranges[i].last;
    ++i;
    // For ranges 10..1F, 20..2F and 40..4F with i = 0, the walk ends with last 2F and index 2.
    while (i < ranges.size() && ranges[i].first == last + 1) {
        last = ranges[i].last;
        ++i;
    }
    return {last, i};
}

// The first address of the run that ends with ranges[i], and its first index.
std::pair<std::int64_t, std::size_t> RunStart(const std::vector<WrittenRange>& ranges,
                                              std::size_t i) {
    // From 20..2F with 10..1F before it, the walk goes back to first address 10.
    while (i > 0 && ranges[i - 1].last + 1 == ranges[i].first) {
        --i;
    }
    return {ranges[i].first, i};
}

} // namespace

std::optional<std::int64_t> FindFirstIn(const BufferArea& image, const WrittenRanges& written,
                                        const BytePattern& pattern, SearchScope scope,
                                        std::int64_t lo, std::int64_t hi) {
    // Signed, so that a pattern longer than the image makes hi fall below lo instead of wrapping
    // round.
    const auto n = static_cast<std::int64_t>(pattern.size());
    lo = std::max(lo, image.First);
    // A match must end by image.Last: with Last FF and four bytes, the last start is FC.
    hi = std::min(hi, image.Last - n + 1);
    if (n == 0 || lo > hi) {
        return std::nullopt;
    }
    const Anchor anchor = ChooseAnchor(pattern);
    if (scope == SearchScope::WholeImage) {
        return ScanForward(image, pattern, anchor, lo, hi);
    }
    const std::vector<WrittenRange>& ranges = written.Ranges();
    // The range found may lie inside a run; the ranges before it end below lo and cannot hold a
    // start.
    for (std::size_t i = written.FirstEndingAtOrAfter(lo); i < ranges.size();) {
        const std::int64_t runFirst = ranges[i].first;
        if (runFirst > hi) {
            break;
        }
        const auto [runLast, next] = RunEnd(ranges, i);
        const std::int64_t from = std::max(lo, runFirst);
        // A run 10..12 and a pattern of four bytes give to = 0F, below from, and ScanForward finds
        // nothing.
        const std::int64_t to = std::min(hi, runLast - n + 1);
        if (const auto found = ScanForward(image, pattern, anchor, from, to)) {
            return found;
        }
        i = next;
    }
    return std::nullopt;
}

std::optional<std::int64_t> FindLastIn(const BufferArea& image, const WrittenRanges& written,
                                       const BytePattern& pattern, SearchScope scope,
                                       std::int64_t lo, std::int64_t hi) {
    const auto n = static_cast<std::int64_t>(pattern.size());
    lo = std::max(lo, image.First);
    hi = std::min(hi, image.Last - n + 1);
    if (n == 0 || lo > hi) {
        return std::nullopt;
    }
    const Anchor anchor = ChooseAnchor(pattern);
    if (scope == SearchScope::WholeImage) {
        return ScanBackward(image, pattern, anchor, lo, hi);
    }
    const std::vector<WrittenRange>& ranges = written.Ranges();
    // The last range that starts at or before hi: a match starting there
    // may run on past hi, so its whole run counts.
    const auto it = std::partition_point(ranges.begin(), ranges.end(),
                                         [&](const WrittenRange& r) { return r.first <= hi; });
    if (it == ranges.begin()) {
        return std::nullopt;
    }
    auto j = static_cast<std::size_t>(it - ranges.begin() - 1);
    std::int64_t runLast = RunEnd(ranges, j).first;
    while (true) {
        const auto [runFirst, firstIndex] = RunStart(ranges, j);
        // Runs are visited from high to low, so once one ends below lo, the earlier ones do too.
        if (runLast < lo) {
            break;
        }
        const std::int64_t from = std::max(lo, runFirst);
        const std::int64_t to = std::min(hi, runLast - n + 1);
        if (const auto found = ScanBackward(image, pattern, anchor, from, to)) {
            return found;
        }
        // The index is unsigned: without this stop, firstIndex - 1 would wrap round.
        if (firstIndex == 0) {
            break;
        }
        j = firstIndex - 1;
        // The range before a run's first does not touch it, so it is the end of its own run and
        // RunEnd is not needed.
        runLast = ranges[j].last;
    }
    return std::nullopt;
}

std::optional<FoundMatch> FindForward(const BufferArea& image, const WrittenRanges& written,
                                      const BytePattern& pattern, SearchScope scope,
                                      std::int64_t from) {
    if (const auto found = FindFirstIn(image, written, pattern, scope, from, image.Last)) {
        return FoundMatch{*found, false};
    }
    // Only the starts not yet tried remain; a match that starts before from and runs across it is
    // still found here. With from at image.First, hi falls below lo and the result is none.
    if (const auto found = FindFirstIn(image, written, pattern, scope, image.First, from - 1)) {
        return FoundMatch{*found, true};
    }
    return std::nullopt;
}

std::optional<FoundMatch> FindBackward(const BufferArea& image, const WrittenRanges& written,
                                       const BytePattern& pattern, SearchScope scope,
                                       std::int64_t from) {
    if (const auto found = FindLastIn(image, written, pattern, scope, image.First, from)) {
        return FoundMatch{*found, false};
    }
    // Takes the starts above from, highest first. With from at image.Last, lo exceeds hi and
    // nothing is searched.
    if (const auto found = FindLastIn(image, written, pattern, scope, from + 1, image.Last)) {
        return FoundMatch{*found, true};
    }
    return std::nullopt;
}

} // namespace quillon
