// What a load reports beside its messages: the bytes it wrote, the bytes
// that fell outside the window and their span, and how the format was chosen.
#include "load/LoadOutcomeText.h"
#include "support/LoaderFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon::test {
namespace {

class LoadOutcomeTest : public LoaderFixture {};

// Records cut at both ends of the window and one wholly outside it: only the
// bytes left out count, and the span runs from the lowest to the highest.
TEST_F(LoadOutcomeTest, CountsTheBytesLeftOutAtBothEndsOfTheWindow) {
    Load("cut.hex",
         IntelHexLine(0, 0x0FFC, "0102030405060708") + "\n" + IntelHexLine(0, 0x1FFE, "AABBCC") +
             "\n" + IntelHexLine(0, 0x3000, "11223344") + "\n" + IntelHexLine(0, 0x1800, "55") +
             "\n:00000001FF\n",
         0x1000, 0x1FFF);
    ASSERT_TRUE(sink.empty());
    EXPECT_EQ(outcome.loaded, 4 + 2 + 1);
    EXPECT_EQ(outcome.outside.count, 4U + 1U + 4U);
    EXPECT_EQ(outcome.outside.first, 0x0FFC);
    EXPECT_EQ(outcome.outside.last, 0x3003);
    EXPECT_EQ(outcome.format, LoadFormat::IntelHex);
    EXPECT_TRUE(outcome.formatByName);
    EXPECT_EQ(outcome.contentLooks, ObjectFormat::IntelHex);
}

// The span is in the addresses the offset gives, which may lie below 0.
TEST_F(LoadOutcomeTest, TheSpanIsAfterTheOffset) {
    Load("moved.s19", SRecordLine(1, 0x0000, "01020304") + "\n", 0, 0x7FFFF, -2);
    EXPECT_EQ(outcome.loaded, 2);
    EXPECT_EQ(outcome.outside.count, 2U);
    EXPECT_EQ(outcome.outside.first, -2);
    EXPECT_EQ(outcome.outside.last, -1);
    // Said in words, below 0 (not "-00000002--00000001").
    EXPECT_EQ(OutsideText(outcome), "2 bytes at -00000002 to -00000001 (below address 0) outside "
                                    "the window 00000000-0007FFFF");
    // .s19 is no extension the loader knows by name: the content decided.
    EXPECT_FALSE(outcome.formatByName);
    EXPECT_EQ(outcome.format, LoadFormat::SRecord);
}

TEST_F(LoadOutcomeTest, ABinaryFileLongerThanTheWindow) {
    Load("long.bin", std::string(16, '\x11'), 0, 7);
    EXPECT_EQ(outcome.loaded, 8);
    EXPECT_EQ(outcome.outside.count, 8U);
    EXPECT_EQ(outcome.outside.first, 8);
    EXPECT_EQ(outcome.outside.last, 15);
}

// Written twice by the file, one address counts once; nothing left out.
TEST_F(LoadOutcomeTest, AFileInsideTheWindowLeavesNothingOut) {
    Load("in.hex",
         IntelHexLine(0, 0x10, "0102") + "\n" + IntelHexLine(0, 0x11, "0304") + "\n:00000001FF\n");
    EXPECT_EQ(outcome.loaded, 3);
    EXPECT_EQ(outcome.outside.count, 0U);
}

// A name that chose the format keeps what the content looks like, to explain
// the failure the wrong choice makes.
TEST_F(LoadOutcomeTest, TheContentIsLookedAtWhenTheNameChose) {
    Load("wrong.hex", SRecordLine(1, 0x0000, "01020304") + "\n");
    EXPECT_FALSE(sink.empty());
    EXPECT_TRUE(outcome.formatByName);
    EXPECT_EQ(outcome.format, LoadFormat::IntelHex);
    EXPECT_EQ(outcome.contentLooks, ObjectFormat::SRecord);
    Load("text.bin", IntelHexLine(0, 0, "01") + "\n");
    EXPECT_EQ(outcome.format, LoadFormat::Binary);
    EXPECT_EQ(outcome.contentLooks, ObjectFormat::IntelHex);
}

} // namespace
} // namespace quillon::test
