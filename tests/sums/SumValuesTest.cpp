#include "sums/SumValues.h"

#include "support/RowName.h"
#include "support/TestImage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <vector>

namespace quillon {
namespace {

using test::MakeImage;

// The plain single pass, one 16-bit word (high byte at the even address) at
// a time, a lone byte at an odd first or even last address counting as a
// word of its own; the fast path must agree with it for every start and end
// parity.
SumValues ReferenceSums(const BufferArea& area, std::int64_t first, std::int64_t last) {
    auto b = [&](std::int64_t a) -> std::uint32_t { return *area.At(a); };
    std::uint32_t s16 = 0;
    std::uint32_t w = 0;
    std::int64_t a = first;
    if (first % 2 != 0) {
        s16 = b(first);
        w = b(first);
        a = first + 1;
    }
    for (; a <= last; a += 2) {
        if (a == last) {
            s16 = (s16 + b(a)) % 65536;
            w = (w + b(a) * 256) % 65536;
        } else {
            s16 = (s16 + b(a) + b(a + 1)) % 65536;
            w = (w + b(a) * 256 + b(a + 1)) % 65536;
        }
    }
    return {static_cast<std::uint8_t>(s16), static_cast<std::uint16_t>(s16),
            static_cast<std::uint16_t>(w)};
}

void ExpectSums(const SumValues& actual, const SumValues& expected) {
    EXPECT_EQ(SumText8(actual.Sum8_8), SumText8(expected.Sum8_8));
    EXPECT_EQ(SumText16(actual.Sum8_16), SumText16(expected.Sum8_16));
    EXPECT_EQ(SumText16(actual.Sum16_16), SumText16(expected.Sum16_16));
}

struct SumCase {
    const char* name;
    std::int64_t at; // address of the first byte
    std::vector<std::uint8_t> bytes;
    std::int64_t first;
    std::int64_t last;
    SumValues expected;
};
void PrintTo(const SumCase& row, std::ostream* os) {
    *os << row.name;
}

// 12 34 56 78 at 00001000: the whole range and every way to cut it at an odd
// or even address, where a lone byte is the high or the low byte of its word.
class SumByParity : public testing::TestWithParam<SumCase> {};

TEST_P(SumByParity, CountsEachByteAsTheHighOrLowByteOfItsWord) {
    const SumCase& c = GetParam();
    // The image starts three bytes early, at an odd address when the bytes
    // start at an even one, so that parity taken from the index would show.
    BufferArea area = MakeImage(c.at >= 3 ? c.at - 3 : 0, c.at + 0x100);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        *area.At(c.at + static_cast<std::int64_t>(i)) = c.bytes[i];
    }
    ExpectSums(ComputeSums(area, c.first, c.last), c.expected);
}

const std::vector<std::uint8_t> kExample = {0x12, 0x34, 0x56, 0x78};

INSTANTIATE_TEST_SUITE_P(
    Sums, SumByParity,
    testing::Values(
        SumCase{"example_whole", 0x1000, kExample, 0x1000, 0x1003, {0x14, 0x0114, 0x68AC}},
        SumCase{"example_odd_first", 0x1000, kExample, 0x1001, 0x1003, {0x02, 0x0102, 0x56AC}},
        SumCase{"example_even_last", 0x1000, kExample, 0x1000, 0x1002, {0x9C, 0x009C, 0x6834}},
        SumCase{"example_odd_first_even_last",
                0x1000,
                kExample,
                0x1001,
                0x1002,
                {0x8A, 0x008A, 0x5634}},
        SumCase{"example_one_even", 0x1000, kExample, 0x1000, 0x1000, {0x12, 0x0012, 0x1200}},
        SumCase{"example_one_odd", 0x1000, kExample, 0x1001, 0x1001, {0x34, 0x0034, 0x0034}},
        SumCase{"one_byte_even", 0, {0xAB}, 0, 0, {0xAB, 0x00AB, 0xAB00}},
        SumCase{"one_byte_odd", 1, {0xAB}, 1, 1, {0xAB, 0x00AB, 0x00AB}},
        SumCase{"three_ff_even", 0, {0xFF, 0xFF, 0xFF}, 0, 2, {0xFD, 0x02FD, 0xFEFF}},
        SumCase{"three_ff_odd", 1, {0xFF, 0xFF, 0xFF}, 1, 3, {0xFD, 0x02FD, 0x00FE}},
        SumCase{"pair_even", 0x1000, {0x12, 0x34}, 0x1000, 0x1001, {0x46, 0x0046, 0x1234}},
        SumCase{"pair_odd", 0x1001, {0x12, 0x34}, 0x1001, 0x1002, {0x46, 0x0046, 0x3412}}),
    test::RowName());

TEST(SumValuesTest, BlankDefaultImageSumsToZero) {
    BufferArea area = MakeImage(0x00000000, 0x0007FFFF);
    ExpectSums(ComputeSums(area, 0x00000000, 0x0007FFFF), {0x00, 0x0000, 0x0000});
}

// Every start parity and alignment against every short and long length, over
// random bytes in an image that starts at an odd address: this is where a
// block loop gets its head, tail or masks wrong.
TEST(SumValuesTest, AgreesWithTheDefinitionForEveryStartAndLength) {
    BufferArea area = MakeImage(0x00010001, 0x00011000);
    std::mt19937 random(7);
    for (std::int64_t a = area.First; a <= area.Last; ++a) {
        *area.At(a) = static_cast<std::uint8_t>(random());
    }
    for (std::int64_t first = area.First; first < area.First + 40; ++first) {
        for (std::int64_t length = 1; length <= 300; ++length) {
            const std::int64_t last = first + length - 1;
            const SumValues got = ComputeSums(area, first, last);
            const SumValues want = ReferenceSums(area, first, last);
            ASSERT_TRUE(got.Sum8_16 == want.Sum8_16 && got.Sum16_16 == want.Sum16_16 &&
                        got.Sum8_8 == want.Sum8_8)
                << "range " << std::hex << first << ".." << last;
        }
        ExpectSums(ComputeSums(area, first, area.Last), ReferenceSums(area, first, area.Last));
        ExpectSums(ComputeSums(area, first, area.Last - 1),
                   ReferenceSums(area, first, area.Last - 1));
    }
}

// 17 MiB of FF sum past 2^32: an accumulator narrower than 64 bits wraps.
TEST(SumValuesTest, LongRangesDoNotOverflow) {
    BufferArea area = MakeImage(0, 0x010FFFFF);
    *area.At(0x00123457) = 0x01;
    ExpectSums(ComputeSums(area, 1, area.Last - 1), ReferenceSums(area, 1, area.Last - 1));
    ExpectSums(ComputeSums(area, 0, area.Last), ReferenceSums(area, 0, area.Last));
}

TEST(SumMethodTest, NamesAreMatchedWithoutRegardToCase) {
    for (SumMethod m : {SumMethod::Sum8_8, SumMethod::Sum8_16, SumMethod::Sum16_16}) {
        EXPECT_EQ(ParseSumMethod(SumMethodName(m)), m) << SumMethodName(m);
    }
    EXPECT_STREQ(SumMethodName(SumMethod::Sum8_8), "8-8SUM");
    EXPECT_STREQ(SumMethodName(SumMethod::Sum8_16), "8-16SUM");
    EXPECT_STREQ(SumMethodName(SumMethod::Sum16_16), "16-16SUM");
    EXPECT_EQ(ParseSumMethod("8-16sum"), SumMethod::Sum8_16);
    EXPECT_EQ(ParseSumMethod("16-16Sum"), SumMethod::Sum16_16);
    for (const char* bad : {"", "8-8SUM ", "8-8", "SUM", "8-32SUM", "16-16SUMX"}) {
        EXPECT_EQ(ParseSumMethod(bad), std::nullopt) << '"' << bad << '"';
    }
}

TEST(SumTextTest, FixedWidthUpperCase) {
    EXPECT_EQ(SumText8(0x2A), "2A");
    EXPECT_EQ(SumText8(0x00), "00");
    EXPECT_EQ(SumText16(0x0114), "0114");
    EXPECT_EQ(SumText16(0x0000), "0000");
    EXPECT_EQ(SumText16(0xABCD), "ABCD");
}

} // namespace
} // namespace quillon
