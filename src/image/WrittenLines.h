#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillon {

// The longest record whose lines are kept: a text record holds at most FF
// data bytes.
inline constexpr std::int64_t kMaxLineRecord = 0xFF;

// Bytes first..last written by records of length bytes each on lines step
// apart: the record that holds first began phase bytes before it, on line,
// and each record above it is step lines further on (1 as files usually
// run; -1 in a file written from the top down; 2 where two runs take turns).
// One run stands for all the records of a file region as files usually are
// (one length, one record a line), so that the lines cost memory by the
// places where that pattern breaks, not by records.
struct LineRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::uint32_t line = 0;
    std::uint8_t length = 1;
    std::uint8_t phase = 0;
    std::int8_t step = 1;

    std::uint32_t LineAt(std::int64_t address) const {
        const std::int64_t records = (address - first + phase) / length;
        return static_cast<std::uint32_t>(line + records * step);
    }
};
static_assert(sizeof(LineRun) <= 24);

namespace line_runs {

// Whether run is one whole record or a part of one.
inline bool OneRecord(const LineRun& run) {
    return run.last - run.first + 1 + run.phase <= run.length;
}

// Whether upper carries lower on, as one run: it starts where lower ends,
// at a record's start, with records of the same length, and the lines go
// on by one step (any that fits where both are one record). step is then
// the step of the two as one.
inline bool Joins(const LineRun& lower, const LineRun& upper, std::int8_t& step) {
    if (upper.first != lower.last + 1 || upper.phase != 0 || upper.length != lower.length ||
        (lower.last - lower.first + 1 + lower.phase) % lower.length != 0) {
        return false;
    }
    const std::int64_t d = std::int64_t{upper.line} - lower.LineAt(lower.last);
    if (!OneRecord(lower) && d != lower.step) {
        return false;
    }
    if (!OneRecord(upper) && d != upper.step) {
        return false;
    }
    if (d == 0 || d < std::numeric_limits<std::int8_t>::min() ||
        d > std::numeric_limits<std::int8_t>::max()) {
        return false;
    }
    step = static_cast<std::int8_t>(d);
    return true;
}

} // namespace line_runs

// run with next after it as one run, where next carries run on (it starts
// where run ends, at a record's start, with records of the same length, and
// the lines go on by one step); false, run unchanged, where it does not.
inline bool ExtendUp(LineRun& run, const LineRun& next) {
    std::int8_t step = 1;
    if (!line_runs::Joins(run, next, step)) {
        return false;
    }
    run.last = next.last;
    run.step = step;
    return true;
}

// The same with below before run.
inline bool ExtendDown(LineRun& run, const LineRun& below) {
    std::int8_t step = 1;
    if (!line_runs::Joins(below, run, step)) {
        return false;
    }
    run.first = below.first;
    run.line = below.line;
    run.phase = below.phase;
    run.step = step;
    return true;
}

// The line of the record that last wrote each byte, for the bytes text
// files wrote; what the overlaps name as written before. Other writes leave
// it alone: a byte a fill or binary file wrote last is never looked up here.
class WrittenLines {
  public:
    // Beyond this many runs the lines are given up (until Reset): the
    // overlaps then name the written ranges' line spans.
    static constexpr std::size_t kMaxRuns = std::size_t{1} << 22;

    void Reset();
    // run's lines in place of whatever was kept for its bytes.
    void Put(const LineRun& run);
    // The lowest and highest line that wrote first..last; false when not
    // every byte of it is known.
    bool LinesOf(std::int64_t first, std::int64_t last, std::uint32_t& low,
                 std::uint32_t& high) const;

    const std::vector<LineRun>& Runs() const { return runs_; }

  private:
    friend class UndoHistory;

    std::vector<LineRun> runs_;
    bool lost_ = false;
};

} // namespace quillon
