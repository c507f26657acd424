/*
 * Checks the three-line file WriteSumFile makes: the sum of the saved range as an S3 record, then
 * two lines that are the same for each row. A row puts its bytes into a blank image, saves a range
 * with one SumMethod and gives the first line it expects.
 */
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

struct SumFileCase {
    const char* name;
    std::int64_t at;
    // Written from address at onwards; when empty, the image stays all FF and at has no effect.
    std::vector<std::uint8_t> bytes;
    std::int64_t first;
    std::int64_t last;
    SumMethod method;
    // Without its line ending, which the test adds.
    const char* line1;
};
void PrintTo(const SumFileCase& row, std::ostream* os) {
    *os << row.name;
}

class SumFileWriterTest : public testing::TestWithParam<SumFileCase>,
                          protected test::WriterFixture {};

TEST_P(SumFileWriterTest, WritesTheValueAndTheTwoFixedLines) {
    const SumFileCase& c = GetParam();
    SetImage(0x00000000, 0x0007FFFF, false);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        *state.Buffer.At(c.at + static_cast<std::int64_t>(i)) = c.bytes[i];
    }
    SetRange(c.first, c.last);
    const std::string path = dir.file("out.YSM");
    WriteSumFile(state, sink, path, c.method);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    EXPECT_EQ(test::ReadFileBytes(path),
              std::string(c.line1) + "\r\nS3060000000001F8\r\nS70500000000FA\r\n");
}

const std::vector<std::uint8_t> kExample = {0x12, 0x34, 0x56, 0x78};

// The example's bytes add up to 114: Sum8_8 keeps 14, Sum8_16 keeps 0114. Sum16_16 adds words with
// the even address as the high byte, 1234 + 5678 = 68AC. A range that covers half a word counts
// the other half as 00, so a lone FF gives FF00 at an even address and 00FF at an odd one. The
// blank rows show the carry being dropped: 80000 bytes of FF add up to 7F80000, whose low 16 bits
// are 0.
INSTANTIATE_TEST_SUITE_P(
    SumFile, SumFileWriterTest,
    testing::Values(
        SumFileCase{"example_8_8", 0x1000, kExample, 0x1000, 0x1003, SumMethod::Sum8_8,
                    "S3060000000014E5"},
        SumFileCase{"example_8_16", 0x1000, kExample, 0x1000, 0x1003, SumMethod::Sum8_16,
                    "S307000000000114E3"},
        SumFileCase{"example_16_16", 0x1000, kExample, 0x1000, 0x1003, SumMethod::Sum16_16,
                    "S3070000000068ACE4"},
        SumFileCase{"blank_image_8_8", 0, {}, 0x0, 0x7FFFF, SumMethod::Sum8_8, "S3060000000000F9"},
        SumFileCase{
            "blank_image_8_16", 0, {}, 0x0, 0x7FFFF, SumMethod::Sum8_16, "S307000000000000F8"},
        SumFileCase{
            "blank_image_16_16", 0, {}, 0x0, 0x7FFFF, SumMethod::Sum16_16, "S307000000000000F8"},
        SumFileCase{"ff_even_8_8", 0, {}, 0x100, 0x100, SumMethod::Sum8_8, "S30600000000FFFA"},
        SumFileCase{
            "ff_even_16_16", 0, {}, 0x100, 0x100, SumMethod::Sum16_16, "S30700000000FF00F9"},
        SumFileCase{
            "ff_odd_16_16", 0, {}, 0x101, 0x101, SumMethod::Sum16_16, "S3070000000000FFF9"}),
    test::RowName());

} // namespace
} // namespace quillon
