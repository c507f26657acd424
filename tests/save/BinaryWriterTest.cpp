/*
 * Saves address ranges of an image in memory as raw binary files and compares each file byte for
 * byte with the image. A row gives the bounds of image and range; the fixture puts them into the
 * state that WriteBinFile saves from, and the expected bytes are read from that same state by
 * address.
 */
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quillon {
namespace {

struct BinCase {
    const char* name;
    std::int64_t imageFirst;
    std::int64_t imageLast;
    std::int64_t first;
    std::int64_t last;
};
void PrintTo(const BinCase& row, std::ostream* os) {
    *os << row.name;
}

class BinaryWriterTest : public testing::TestWithParam<BinCase>, protected test::WriterFixture {};

// Each case replaces a longer file, which must not survive past the range.
TEST_P(BinaryWriterTest, WritesExactlyTheRangeBytes) {
    const BinCase& c = GetParam();
    SetImage(c.imageFirst, c.imageLast);
    SetRange(c.first, c.last);
    // 1 MiB, twice the largest range, so leftover bytes would show in the size.
    const std::string path = dir.write("out.bin", std::string(0x100000, 'x'));
    WriteBinFile(state, sink, path);
    EXPECT_TRUE(sink.empty());
    const auto* range = reinterpret_cast<const char*>(state.Buffer.At(c.first));
    // Both bounds are inclusive: 10000 to 1000F is 16 bytes.
    const std::string expected(range, static_cast<std::size_t>(c.last - c.first + 1));
    const std::string actual = test::ReadFileBytes(path);
    ASSERT_EQ(actual.size(), expected.size());
    // A plain truth test keeps a mismatch from printing up to 512 KiB of binary data.
    EXPECT_TRUE(actual == expected);
}

INSTANTIATE_TEST_SUITE_P(Binary, BinaryWriterTest,
                         testing::Values(BinCase{"one_byte", 0x0, 0xFFFF, 0x1234, 0x1234},
                                         BinCase{"image_at_10000", 0x10000, 0x1FFFF, 0x10000,
                                                 0x1000F},
                                         BinCase{"default_image", 0x0, 0x7FFFF, 0x0, 0x7FFFF},
                                         BinCase{"inner_range", 0x0, 0x7FFFF, 0x00FFF, 0x54321}),
                         test::RowName());

} // namespace
} // namespace quillon
