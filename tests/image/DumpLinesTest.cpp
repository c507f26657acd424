/*
 * Checks that DumpLines turns image bytes into lines of an eight-digit address, two spaces and up
 * to 16 bytes in hex, on an image of FF that the fixture makes anew for each test.
 */
#include <gtest/gtest.h>

#include "image/DumpLines.h"

namespace quillon {
namespace {

class DumpLinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(CreateImage(area, 0, 0x7FFFF)); }
    BufferArea area;
};

TEST_F(DumpLinesTest, SevenFullLinesFromTheStart) {
    for (int i = 0; i < 16; ++i) {
        area.Bytes[i] = static_cast<std::uint8_t>(i);
    }
    const auto lines = DumpLines(area, 0);
    ASSERT_EQ(lines.size(), 7U);
    EXPECT_EQ(lines[0], "00000000  000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(lines[6], "00000060  " + std::string(32, 'F'));
    EXPECT_EQ(lines[6].size(), 42U);
}

TEST_F(DumpLinesTest, LinesStopAtTheEndOfTheImage) {
    // 0x7FFA0 to 0x7FFFF is 0x60 bytes, so six lines; from 0x7FFF8 only 8 bytes are left, 10 + 16
    // = 26 characters.
    EXPECT_EQ(DumpLines(area, 0x7FFA0).size(), 6U);
    EXPECT_EQ(DumpLines(area, 0x7FFA0).back(), "0007FFF0  " + std::string(32, 'F'));
    const auto last = DumpLines(area, 0x7FFF8);
    ASSERT_EQ(last.size(), 1U);
    EXPECT_EQ(last[0], "0007FFF8  FFFFFFFFFFFFFFFF");
    EXPECT_EQ(last[0].size(), 26U);
}

TEST_F(DumpLinesTest, StartIsNotRoundedAndMustLieInside) {
    // The second line starts at 0x105 + 0x10; 0x80000 is one past the last address.
    EXPECT_EQ(DumpLines(area, 0x105)[1].substr(0, 8), "00000115");
    EXPECT_TRUE(DumpLines(area, 0x80000).empty());
}

} // namespace
} // namespace quillon
