#include "image/WordReadings.h"

#include "support/TestImage.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using test::MakeImage;
using test::PutBytes;

// One known word read both ways: 78 56 34 12 is 0x12345678 little-endian and
// 0x78563412 big-endian; the high bit set shows the signed readings.
TEST(WordReadings, ReadsAKnownWordInBothByteOrders) {
    BufferArea image = MakeImage(0x1000, 0x10FF);
    PutBytes(image, 0x1010, {0x78, 0x56, 0x34, 0x12, 0xF0, 0xDE, 0xBC, 0x9A});
    const WordReadings v = ReadingsAt(image, 0x1010);
    EXPECT_EQ(v.hex8, "78");
    EXPECT_EQ(v.unsigned8, "120");
    EXPECT_EQ(v.binary8, "01111000");
    EXPECT_EQ(v.unsigned16[0], "22136");                // 0x5678
    EXPECT_EQ(v.unsigned16[1], "30806");                // 0x7856
    EXPECT_EQ(v.unsigned32[0], "305419896");            // 0x12345678
    EXPECT_EQ(v.unsigned32[1], "2018915346");           // 0x78563412
    EXPECT_EQ(v.unsigned64[0], "11150031900141442680"); // 0x9ABCDEF012345678
    EXPECT_EQ(v.signed64[0], "-7296712173568108936");
    EXPECT_EQ(v.unsigned64[1], "8671175388503653530"); // 0x78563412F0DEBC9A
    EXPECT_EQ(v.signed64[1], v.unsigned64[1]);

    const WordReadings high = ReadingsAt(image, 0x1014); // F0 DE BC 9A
    EXPECT_EQ(high.signed8, "-16");
    EXPECT_EQ(high.unsigned8, "240");
    EXPECT_EQ(high.signed16[0], "-8464");       // 0xDEF0
    EXPECT_EQ(high.signed16[1], "-3874");       // 0xF0DE
    EXPECT_EQ(high.signed32[0], "-1698898192"); // 0x9ABCDEF0
    EXPECT_EQ(high.unsigned32[0], "2596069104");
}

TEST(WordReadings, FloatsAndBytesPastTheEnd) {
    BufferArea image = MakeImage(0, 0xF);
    PutBytes(image, 0x0, {0x00, 0x00, 0x80, 0x3F}); // 1.0f little-endian
    PutBytes(image, 0x4, {0xC0, 0x49, 0x0F, 0xDB}); // -3.1415927f big-endian
    EXPECT_EQ(ReadingsAt(image, 0).float32[0], "1");
    EXPECT_EQ(ReadingsAt(image, 4).float32[1], "-3.1415927");
    // FF FF FF FF: a NaN either way, named without its sign; so is a quiet one.
    EXPECT_EQ(ReadingsAt(image, 0xC).float32[0], "NaN");
    PutBytes(image, 0x8, {0x7F, 0xC0, 0x00, 0x00});
    EXPECT_EQ(ReadingsAt(image, 0x8).float32[1], "NaN");

    // Three bytes left: a 16-bit word still, no 32- or 64-bit one.
    const WordReadings end = ReadingsAt(image, 0xD);
    EXPECT_EQ(end.unsigned16[0], "65535");
    EXPECT_EQ(end.unsigned32[0], WordReadings::kAbsent);
    EXPECT_EQ(end.signed32[1], WordReadings::kAbsent);
    EXPECT_EQ(end.float32[1], WordReadings::kAbsent);
    EXPECT_EQ(end.unsigned64[1], WordReadings::kAbsent);
    const WordReadings last = ReadingsAt(image, 0xF);
    EXPECT_EQ(last.hex8, "FF");
    EXPECT_EQ(last.unsigned16[1], WordReadings::kAbsent);
}

} // namespace
} // namespace quillon
