#include "image/WrittenLines.h"

#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

// 16-byte records put in a file's order: where record r (at 16 * r) stands
// in the file, and how many line runs they should come to.
struct RecordOrder {
    const char* name;
    std::vector<int> order; // record numbers, in file order
    int linesApart;         // between one record's line and the next's
    std::size_t runs;
};

std::vector<int> Numbers(int from, int to, int step) {
    std::vector<int> out;
    for (int r = from; step > 0 ? r <= to : r >= to; r += step) {
        out.push_back(r);
    }
    return out;
}

std::vector<int> TakingTurns(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(i);
        out.push_back(n + i);
    }
    return out;
}

class WrittenLinesOrder : public ::testing::TestWithParam<RecordOrder> {};

// Each record's bytes are known by its own line, and records that run in
// one direction by one step are one run, however they come: so that files
// written from the top down, or two runs taking turns, cost no more than
// ascending ones.
TEST_P(WrittenLinesOrder, EveryByteKnowsItsLineAndRunsStayFew) {
    const RecordOrder& o = GetParam();
    WrittenLines lines;
    std::vector<std::uint32_t> lineOf(o.order.size());
    for (std::size_t i = 0; i < o.order.size(); ++i) {
        const auto line = static_cast<std::uint32_t>(1 + o.linesApart * static_cast<int>(i));
        const std::int64_t first = 16 * std::int64_t{o.order[i]};
        lines.Put(LineRun{first, first + 15, line, 16, 0});
        lineOf[static_cast<std::size_t>(o.order[i])] = line;
    }
    EXPECT_EQ(lines.Runs().size(), o.runs);
    for (std::size_t r = 0; r < lineOf.size(); ++r) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        const auto first = static_cast<std::int64_t>(16 * r);
        ASSERT_TRUE(lines.LinesOf(first + 3, first + 12, low, high)) << r;
        EXPECT_EQ(low, lineOf[r]) << r;
        EXPECT_EQ(high, lineOf[r]) << r;
    }
    // A span over records gives the lowest and the highest of their lines.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    ASSERT_TRUE(lines.LinesOf(8, 16 * 3 + 8, low, high));
    EXPECT_EQ(low, std::min({lineOf[0], lineOf[1], lineOf[2], lineOf[3]}));
    EXPECT_EQ(high, std::max({lineOf[0], lineOf[1], lineOf[2], lineOf[3]}));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WrittenLinesOrder,
    ::testing::Values(RecordOrder{"ascending", Numbers(0, 999, 1), 1, 1},
                      RecordOrder{"descending", Numbers(999, 0, -1), 1, 1},
                      // With a base record before each: lines 2 apart.
                      RecordOrder{"descending_every_other_line", Numbers(999, 0, -1), 2, 1},
                      RecordOrder{"two_runs_taking_turns", TakingTurns(500), 1, 2},
                      RecordOrder{"two_runs_taking_turns_with_bases", TakingTurns(500), 2, 2},
                      // Down, then up again from the top: two runs.
                      RecordOrder{"down_then_up",
                                  [] {
                                      std::vector<int> v = Numbers(499, 0, -1);
                                      const std::vector<int> up = Numbers(500, 999, 1);
                                      v.insert(v.end(), up.begin(), up.end());
                                      return v;
                                  }(),
                                  1, 2}),
    test::RowName());

// A record put over part of a run that runs down replaces the lines of its
// bytes only.
TEST(WrittenLines, ARecordOverARunGoingDownReplacesItsOwnBytesOnly) {
    WrittenLines lines;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const std::int64_t first = 16 * std::int64_t{7 - i};
        lines.Put(LineRun{first, first + 15, 10 + i, 16, 0});
    }
    ASSERT_EQ(lines.Runs().size(), 1U);
    lines.Put(LineRun{40, 50, 99, 11, 0}); // within records 2 and 3
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    const auto lineAt = [&](std::int64_t a) {
        EXPECT_TRUE(lines.LinesOf(a, a, low, high));
        return low;
    };
    EXPECT_EQ(lineAt(39), 15U); // record 2: line 10 + 5
    EXPECT_EQ(lineAt(40), 99U);
    EXPECT_EQ(lineAt(50), 99U);
    EXPECT_EQ(lineAt(51), 14U); // record 3
    EXPECT_EQ(lineAt(0), 17U);
    EXPECT_EQ(lineAt(127), 10U);
}

} // namespace
} // namespace quillon
