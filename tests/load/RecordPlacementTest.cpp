// Where the bytes of a record land: the offset, the window and the image
// bounds, the same for every format.
#include "load/RecordPlacement.h"

#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// One row gives the window and offset of a placement, the address and count of a record, and the
// landing expected. When outside is true the last three fields are not compared, so those rows
// simply hold zeros there.
struct LocateRow {
    std::string name;
    std::int64_t windowFirst, windowLast, offset; // image 00001000-00001FFF
    std::int64_t address, count;
    bool outside;
    // start is the first image address hit, landed the bytes left after the cut, and skip the data
    // bytes dropped in front. Eight bytes at 0FFC give start 1000, landed 4 and skip 4.
    std::int64_t start, landed, skip;
};

class Locate : public ::testing::TestWithParam<LocateRow> {};

TEST_P(Locate, CutsTheRunToTheWindow) {
    const LocateRow& r = GetParam();
    BufferArea image;
    ASSERT_TRUE(CreateImage(image, 0x1000, 0x1FFF));
    // The offset moves the record before the window cuts it: with -100 (hex), four bytes at 10FE
    // become 0FFE-1001, of which 1000-1001 land and two are skipped.
    const RecordPlacement placement(image, r.windowFirst, r.windowLast, r.offset);
    const Landing l = placement.Locate(r.address, r.count);
    EXPECT_EQ(l.outside, r.outside);
    if (!r.outside) {
        EXPECT_EQ(l.start, r.start);
        EXPECT_EQ(l.count, r.landed);
        EXPECT_EQ(l.skip, r.skip);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Locate,
    ::testing::Values(
        LocateRow{"inside", 0x1000, 0x1FFF, 0, 0x1010, 4, false, 0x1010, 4, 0},
        LocateRow{"reaching_in_from_below", 0x1000, 0x1FFF, 0, 0x0FFC, 8, false, 0x1000, 4, 4},
        LocateRow{"reaching_past_the_end", 0x1000, 0x1FFF, 0, 0x1FFE, 3, false, 0x1FFE, 2, 0},
        LocateRow{"wider_than_the_window", 0x1100, 0x1101, 0, 0x10FF, 8, false, 0x1100, 2, 1},
        LocateRow{"ending_below", 0x1000, 0x1FFF, 0, 0x0FF0, 16, true, 0, 0, 0},
        LocateRow{"starting_above", 0x1000, 0x1FFF, 0, 0x2000, 1, true, 0, 0, 0},
        // a record without data inside the window is still there, for its
        // checksum test; below the window it is outside
        LocateRow{"no_data_inside", 0x1000, 0x1FFF, 0, 0x1800, 0, false, 0x1800, 0, 0},
        LocateRow{"no_data_below", 0x1000, 0x1FFF, 0, 0x0FFF, 0, true, 0, 0, 0},
        LocateRow{"offset_up", 0x1000, 0x1FFF, 0x100, 0x0F00, 2, false, 0x1000, 2, 0},
        LocateRow{"offset_down_below_the_window", 0x1000, 0x1FFF, -0x100, 0x10FE, 4, false, 0x1000,
                  2, 2},
        // a window reaching beyond the image is held to it
        LocateRow{"window_beyond_the_image", 0, 0xFFFFFFFF, 0, 0x0FFE, 4, false, 0x1000, 2, 2},
        LocateRow{"above_the_image", 0, 0xFFFFFFFF, 0, 0x2000, 4, true, 0, 0, 0},
        LocateRow{"offset_pulls_a_high_address_in", 0x1000, 0x1FFF, -0xFFFFF000LL, 0xFFFFFFFF, 2,
                  false, 0x1000, 1, 1}),
    RowName{});

TEST(RecordPlacement, PutsTheLandedPartOfARecord) {
    BufferArea image;
    ASSERT_TRUE(CreateImage(image, 0x1000, 0x1FFF));
    RecordPlacement placement(image, 0x1000, 0x1003, 0);
    std::uint8_t data[256] = {1, 2, 3, 4, 5, 6, 7, 8}; // a record's buffer, as the readers have
    // Eight bytes from 0FFE cover 0FFE-1005, but the window ends at 1003. Put therefore has to
    // begin at the third data byte and stop after four.
    placement.Put(placement.Locate(0x0FFE, 8), data, 7);
    // Two bytes past the window are compared as well: they keep the FF of a fresh image although
    // the record had data (7 and 8) for them.
    EXPECT_EQ(std::vector<std::uint8_t>(image.At(0x1000), image.At(0x1006)),
              (std::vector<std::uint8_t>{3, 4, 5, 6, 0xFF, 0xFF}));
}

TEST(RecordPlacement, EveryWriteGoesThroughWriteWithItsLine) {
    BufferArea image;
    ASSERT_TRUE(CreateImage(image, 0, 0xFF));
    RecordPlacement placement(image, 0, 0xFF, 0);
    // The callback fills the image's own memory at the landing address and returns how many bytes
    // it stored; Write passes that number back.
    const auto got = placement.Write(0x10, 3, 9, [&](std::uint8_t* dst, std::size_t n) {
        EXPECT_EQ(dst, image.At(0x10));
        std::fill(dst, dst + n, 0x42);
        return n;
    });
    EXPECT_EQ(got, 3U);
    EXPECT_EQ(*image.At(0x12), 0x42);
    // 13 is the first address after the three bytes, so an overrun would show here.
    EXPECT_EQ(*image.At(0x13), 0xFF);
}

TEST(RecordPlacement, WindowOutsideTheImageIsEmpty) {
    BufferArea image;
    ASSERT_TRUE(CreateImage(image, 0x1000, 0x1FFF));
    // A window that begins right after the image's last address shares nothing with it; the next
    // check shares the single byte 1FFF, which is enough to be non-empty.
    EXPECT_TRUE(RecordPlacement(image, 0x2000, 0x2FFF, 0).WindowEmpty());
    EXPECT_FALSE(RecordPlacement(image, 0x1FFF, 0x2FFF, 0).WindowEmpty());
}

} // namespace
} // namespace quillon::test
