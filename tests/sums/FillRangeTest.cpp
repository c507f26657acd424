/*
 * Checks FillRange on plain and wrapped ranges against a rule worked out byte by byte. A table row
 * gives the image's bounds, the range and the fill value; the parameterised test builds that
 * image, gives it a pattern based on the address, calls FillRange once and compares the result.
 */
#include "sums/FillRange.h"

#include "support/RowName.h"
#include "support/TestImage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace quillon {
namespace {

struct FillCase {
    const char* name;
    std::int64_t imageFirst;
    std::int64_t imageLast;
    // May be greater than last: the range then wraps, running from first to imageLast and on from
    // imageFirst to last.
    std::int64_t first;
    std::int64_t last;
    int data;
};
void PrintTo(const FillCase& row, std::ostream* os) {
    *os << row.name;
}

class FillRangeTest : public testing::TestWithParam<FillCase> {};

// Every byte of the image is checked: those in the range (or in its two
// wrapped parts) hold data, every other byte keeps its value.
TEST_P(FillRangeTest, SetsExactlyTheRange) {
    const FillCase& c = GetParam();
    BufferArea area = test::MakeImage(c.imageFirst, c.imageLast);
    test::FillPattern(area);
    FillRange(area, c.first, c.last, c.data);

    // Counted here and asserted once after the loop, so a broken fill gives one failure per row
    // instead of one per byte.
    std::int64_t wrong = 0;
    std::int64_t firstWrong = -1;
    for (std::int64_t a = area.First; a <= area.Last; ++a) {
        // A wrapped range is two pieces, hence || in place of &&: with first 0x81 and last 0x7F,
        // only 0x80 fails both tests and must keep its pattern.
        const bool inside =
            c.first <= c.last ? (c.first <= a && a <= c.last) : (a >= c.first || a <= c.last);
        const std::uint8_t want = inside ? static_cast<std::uint8_t>(c.data) : test::PatternByte(a);
        if (*area.At(a) != want) {
            ++wrong;
            firstWrong = firstWrong < 0 ? a : firstWrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong byte at " << std::hex << firstWrong;
}

INSTANTIATE_TEST_SUITE_P(
    Fill, FillRangeTest,
    testing::Values(
        FillCase{"single_byte", 0x0000, 0x00FF, 0x0010, 0x0010, 0x0A},
        FillCase{"plain_range", 0x0000, 0x00FF, 0x0011, 0x003E, 0xA5},
        FillCase{"whole_image", 0x0100, 0x01FF, 0x0100, 0x01FF, 0x00},
        FillCase{"wrap_default_image", 0x00000000, 0x0007FFFF, 0x00070000, 0x0000FFFF, 0x5A},
        FillCase{"wrap_offset_image", 0x00010000, 0x0001FFFF, 0x00018000, 0x00011000, 0xFF},
        FillCase{"wrap_leaving_one_gap", 0x0000, 0x00FF, 0x0081, 0x007F, 0x3C},
        FillCase{"wrap_covering_all", 0x0000, 0x00FF, 0x0080, 0x007F, 0xC3}),
    test::RowName());

} // namespace
} // namespace quillon
