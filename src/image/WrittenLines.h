#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

// Bytes first..last written by records of length bytes each on lines that
// follow one another: the record that holds first began phase bytes before
// it, on line. One run stands for all the records of a file region as
// files usually are (one length, one record a line), so that the lines cost
// memory by the places where that pattern breaks, not by records.
struct LineRun {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::uint32_t line = 0;
    std::uint16_t length = 1;
    std::uint16_t phase = 0;

    std::uint32_t LineAt(std::int64_t address) const {
        return line + static_cast<std::uint32_t>((address - first + phase) / length);
    }
};
static_assert(sizeof(LineRun) <= 24);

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
