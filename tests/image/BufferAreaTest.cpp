/*
 * Checks how CreateImage sets First, Last and Size from a range that includes both ends and fills
 * it with FF, and how BlankImage refills an existing image in place. A test must see CreateImage
 * succeed before it reads Bytes. AllBlank is also true of an empty image, so the tests check Size
 * beside it.
 */
#include "image/BufferArea.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace quillon {
namespace {

bool AllBlank(const BufferArea& a) {
    return std::all_of(a.Bytes.data(), a.Bytes.data() + a.Size, [](auto b) { return b == 0xFF; });
}

TEST(CreateImage, DefaultRangeIsAllFF) {
    BufferArea a;
    ASSERT_TRUE(CreateImage(a, 0, 0x7FFFF));
    EXPECT_EQ(a.Size, 524288);
    EXPECT_TRUE(AllBlank(a));
}

TEST(CreateImage, OneByteAndEmptyImagesAreValid) {
    BufferArea a;
    ASSERT_TRUE(CreateImage(a, 0x10000, 0x10000));
    EXPECT_EQ(a.Size, 1);
    // A last address one below the first means empty: 0x0FFF - 0x1000 + 1 = 0, so not even First
    // is contained.
    ASSERT_TRUE(CreateImage(a, 0x1000, 0x0FFF));
    EXPECT_EQ(a.Size, 0);
    EXPECT_FALSE(a.Contains(0x1000));
}

TEST(CreateImage, FailureLeavesTheOldImageWhole) {
    BufferArea a;
    ASSERT_TRUE(CreateImage(a, 0x10000, 0x1FFFF));
    a.Bytes[5] = 0x42;
    // The sizes asked for come to 0x100000000, -1 and 0x80000000; the last is one byte more than
    // LargestImageIsCreatedWhole asks for.
    for (auto [first, last] : {std::pair<std::int64_t, std::int64_t>{0, 0xFFFFFFFF},
                               {0x1000, 0x0FFE},
                               {0, 0x7FFFFFFF}}) {
        EXPECT_FALSE(CreateImage(a, first, last));
        EXPECT_EQ(a.First, 0x10000);
        EXPECT_EQ(a.Last, 0x1FFFF);
        EXPECT_EQ(a.Size, 0x10000);
        EXPECT_EQ(a.Bytes[5], 0x42);
    }
}

TEST(CreateImage, LargestImageIsCreatedWhole) {
    BufferArea a;
    if (!CreateImage(a, 0, 0x7FFFFFFE)) {
        GTEST_SKIP() << "this system cannot give a 2 GiB image";
    }
    EXPECT_EQ(a.Size, 0x7FFFFFFF);
    EXPECT_EQ(a.Bytes[0], 0xFF);
    EXPECT_EQ(a.Bytes[a.Size - 1], 0xFF);
}

// Large images are filled by several threads in parts; sizes that are not a
// multiple of a part leave a short last one.
TEST(CreateImage, ImagesFilledInPartsAreAllFF) {
    for (const std::int64_t size : {std::int64_t{32} << 20, (std::int64_t{48} << 20) + 12345}) {
        BufferArea a;
        ASSERT_TRUE(CreateImage(a, 0x1000, 0x1000 + size - 1));
        EXPECT_EQ(a.Size, size);
        EXPECT_TRUE(AllBlank(a)) << size;
    }
}

TEST(BlankImage, KeepsTheRange) {
    BufferArea a;
    ASSERT_TRUE(CreateImage(a, 0x100, 0x1FF));
    // Both ends of the 256 bytes are spoiled, so a refill that stops short at either one shows.
    a.Bytes[0] = 0;
    a.Bytes[255] = 0;
    BlankImage(a);
    EXPECT_TRUE(AllBlank(a));
    EXPECT_EQ(a.First, 0x100);
    EXPECT_EQ(a.Size, 256);
}

} // namespace
} // namespace quillon
