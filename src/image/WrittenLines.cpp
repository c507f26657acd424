/*
 * Keeps which source lines wrote which addresses, as runs sorted by address that never overlap.
 * Put lays a new run over whatever it covers, so the latest write wins, and LinesOf relies on that
 * order to find a range by binary search. Both heed one shared flag, lost_: once set, Put ignores
 * new runs and LinesOf fails until Reset clears it.
 */
#include "image/WrittenLines.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quillon {

namespace {

// The part of run from address on.
LineRun From(const LineRun& run, std::int64_t address) {
    // Counted from the start of the line the run begins in, so a cut in mid-line keeps its place:
    // with length 16 and phase 0, a cut 20 bytes in gives phase 4.
    const std::int64_t into = address - run.first + run.phase;
    LineRun piece = run;
    piece.first = address;
    piece.line = run.LineAt(address);
    piece.phase = static_cast<std::uint8_t>(into % run.length);
    return piece;
}

} // namespace

void WrittenLines::Reset() {
    runs_.clear();
    runs_.shrink_to_fit();
    lost_ = false;
}

void WrittenLines::Put(const LineRun& run) {
    if (lost_) {
        return;
    }
    if (runs_.empty() || run.first > runs_.back().last) {
        if (!runs_.empty() && ExtendUp(runs_.back(), run)) {
            return;
        }
        runs_.push_back(run);
    } else {
        const auto from = static_cast<std::size_t>(
            std::partition_point(runs_.begin(), runs_.end(),
                                 [&](const LineRun& r) { return r.last < run.first; }) -
            runs_.begin());
        // from..to-1 are the runs that the new one touches; from == to means it falls in a gap.
        std::size_t to = from;
        while (to < runs_.size() && runs_[to].first <= run.last) {
            ++to;
        }
        // Over nothing kept: records running down, or two ascending runs
        // taking turns, join the run beside them, so that such files cost
        // no more than ascending ones.
        if (from == to && ((from < runs_.size() && ExtendDown(runs_[from], run)) ||
                           (from > 0 && ExtendUp(runs_[from - 1], run)))) {
            return;
        }
        // At most three pieces replace them: putting 40..49 over one run 0..99 leaves 0..39,
        // 40..49 and 50..99.
        std::array<LineRun, 3> pieces{};
        std::size_t n = 0;
        if (from < to && runs_[from].first < run.first) {
            pieces[n] = runs_[from];
            pieces[n++].last = run.first - 1;
        }
        pieces[n++] = run;
        if (from < to && runs_[to - 1].last > run.last) {
            pieces[n++] = From(runs_[to - 1], run.last + 1);
        }
        const std::size_t old = to - from;
        // Iterators are made afresh from indices, since the insert below may move the vector's
        // memory.
        const auto at = [&](std::size_t i) {
            return runs_.begin() + static_cast<std::ptrdiff_t>(i);
        };
        if (n > old) {
            runs_.insert(at(to), n - old, LineRun{});
        } else if (n < old) {
            runs_.erase(at(from + n), at(to));
        }
        std::copy(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(n), at(from));
    }
    // Past the cap everything goes, not just some runs, so that no partial answer is given.
    if (runs_.size() > kMaxRuns) {
        runs_.clear();
        runs_.shrink_to_fit();
        lost_ = true;
    }
}

bool WrittenLines::LinesOf(std::int64_t first, std::int64_t last, std::uint32_t& low,
                           std::uint32_t& high) const {
    if (lost_) {
        return false;
    }
    auto it = std::partition_point(runs_.begin(), runs_.end(),
                                   [&](const LineRun& r) { return r.last < first; });
    std::int64_t next = first;
    std::uint32_t lo = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t hi = 0;
    for (; it != runs_.end() && next <= last; ++it) {
        // A gap before next means some byte has no known line, which fails the whole query.
        if (it->first > next) {
            return false;
        }
        const std::int64_t b = std::min(last, it->last);
        const std::uint32_t at = it->LineAt(next);
        const std::uint32_t to = it->LineAt(b);
        lo = std::min({lo, at, to});
        hi = std::max({hi, at, to});
        next = b + 1;
    }
    if (next <= last) {
        return false;
    }
    // Written only on success; a failed call leaves the caller's values alone.
    low = lo;
    high = hi;
    return true;
}

} // namespace quillon
