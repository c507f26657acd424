/*
 * Checks the jumps from an address to the nearest range start strictly after it or strictly before
 * it, with nullopt when there is none. The first test marks thousands of ranges in ascending
 * order, then compares NextRangeStart and PreviousRangeStart with plain linear walks over the same
 * list. The second covers an empty set and a single one-byte range.
 */
#include "image/RangeJumps.h"

#include <gtest/gtest.h>
#include <random>

namespace quillon {
namespace {

// The jumps against a walk over every range, at every address around each
// range's edges, on a set of one-byte, touching and far-apart ranges.
TEST(RangeJumps, LandOnRangeStartsAsAWalkWould) {
    WrittenRanges written;
    const SourceId a = written.AddSource(SourceKind::Fill, "a");
    const SourceId b = written.AddSource(SourceKind::Fill, "b");
    std::mt19937 random(7);
    std::int64_t at = 0x10;
    for (int i = 0; i < 5000; ++i) {
        const std::int64_t size = i % 3 == 0 ? 1 : 1 + static_cast<std::int64_t>(random() % 40);
        // The sources alternate so that touching ranges stay apart: the first is the single byte
        // 0x10 from a, and the next starts right after it at 0x11 from b.
        written.MarkWritten(at, at + size - 1, i % 2 == 0 ? a : b);
        // Every seventh range touches the next (another source: two ranges).
        at += size + (i % 7 == 0 ? 0 : 1 + static_cast<std::int64_t>(random() % 100));
    }
    const std::vector<WrittenRange>& ranges = written.Ranges();
    ASSERT_GT(ranges.size(), 4000U);
    const auto walkNext = [&](std::int64_t address) -> std::optional<std::int64_t> {
        for (const WrittenRange& r : ranges) {
            if (r.first > address) {
                return r.first;
            }
        }
        return std::nullopt;
    };
    // Ranges are in ascending order, so the last start below the address is the nearest. From
    // inside a range that is the range's own start.
    const auto walkPrevious = [&](std::int64_t address) -> std::optional<std::int64_t> {
        std::optional<std::int64_t> found;
        for (const WrittenRange& r : ranges) {
            if (r.first < address) {
                found = r.first;
            }
        }
        return found;
    };
    // 37 shares no factor with 2, 3 or 7, so the sampled ranges do not stick to one source, size
    // or gap pattern.
    for (std::size_t i = 0; i < ranges.size(); i += 37) {
        for (const std::int64_t address :
             {ranges[i].first - 1, ranges[i].first, ranges[i].first + 1, ranges[i].last,
              ranges[i].last + 1}) {
            EXPECT_EQ(NextRangeStart(written, address), walkNext(address)) << address;
            EXPECT_EQ(PreviousRangeStart(written, address), walkPrevious(address)) << address;
        }
    }
    // The ends: before the first range, inside and past the last one.
    EXPECT_EQ(NextRangeStart(written, 0), 0x10);
    EXPECT_EQ(PreviousRangeStart(written, 0x10), std::nullopt);
    EXPECT_EQ(NextRangeStart(written, ranges.back().first), std::nullopt);
    // Past the end, the jump back lands on the start of the last range, not on its last address.
    EXPECT_EQ(PreviousRangeStart(written, ranges.back().last + 5), ranges.back().first);
}

TEST(RangeJumps, NothingWrittenHasNowhereToGo) {
    WrittenRanges written;
    EXPECT_EQ(NextRangeStart(written, 0), std::nullopt);
    EXPECT_EQ(PreviousRangeStart(written, 0x7FFFF), std::nullopt);
    written.MarkWritten(0x100, 0x100, written.AddSource(SourceKind::Fill, "one"));
    EXPECT_EQ(NextRangeStart(written, 0xFF), 0x100);
    EXPECT_EQ(NextRangeStart(written, 0x100), std::nullopt);
    EXPECT_EQ(PreviousRangeStart(written, 0x100), std::nullopt);
    EXPECT_EQ(PreviousRangeStart(written, 0x101), 0x100);
}

} // namespace
} // namespace quillon
