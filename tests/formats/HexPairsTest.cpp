// The record readers decode hex pairs many at a time; the one-pair-at-a-time
// decoder is the reference. Both must agree on the bytes, the sum and the
// first bad pair for every length and every place a bad character can be.
#include "formats/HexPairs.h"

#include "support/LoaderFixture.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quillon::test {
namespace {

// Characters on either side of the hex ranges, and some beyond ASCII.
constexpr char kNotHexChars[] = {'/', ':', '@', 'G', '`', 'g', ' ', '\x80', '\xC1', '\xE6', 'z'};

std::string RandomHex(std::mt19937& random, int pairs) {
    static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
    std::string s(static_cast<std::size_t>(2 * pairs), '0');
    for (char& c : s) {
        c = kDigits[random() % 22];
    }
    return s;
}

void ExpectSameDecoding(const std::string& text, int pairs) {
    std::uint8_t fast[256 + 16] = {};
    std::uint8_t plain[256 + 16] = {};
    int fastError = -7;
    int plainError = -7;
    const std::int64_t fastSum = DecodePairs(text.data(), pairs, fast, fastError);
    const std::int64_t plainSum = DecodePairsScalar(text.data(), pairs, plain, plainError);
    ASSERT_EQ(fastSum, plainSum) << text;
    if (plainSum < 0) {
        EXPECT_EQ(fastError, plainError) << text;
    } else {
        EXPECT_EQ(std::string(fast, fast + pairs), std::string(plain, plain + pairs)) << text;
    }
}

TEST(HexPairs, FastDecodingAgreesWithThePlainOneForEveryLength) {
    std::mt19937 random(7);
    for (int pairs = 0; pairs <= 255; ++pairs) {
        const std::string text = RandomHex(random, pairs);
        ExpectSameDecoding(text, pairs);
    }
}

TEST(HexPairs, FastDecodingFindsTheFirstBadPairWherePlainDoes) {
    std::mt19937 random(11);
    for (int pairs : {1, 7, 8, 9, 15, 16, 17, 21, 22, 31, 32, 33, 47, 255}) {
        const std::string good = RandomHex(random, pairs);
        for (std::size_t at = 0; at < good.size(); ++at) {
            std::string text = good;
            text[at] = kNotHexChars[at % sizeof kNotHexChars];
            ExpectSameDecoding(text, pairs);
            if (at + 5 < text.size()) { // a second bad character later on
                text[at + 5] = 'G';
                ExpectSameDecoding(text, pairs);
            }
        }
    }
}

TEST(HexPairs, DecodingReadsNothingBeyondItsPairs) {
    // Characters after the last pair are never looked at: a bad one there
    // changes nothing.
    std::mt19937 random(3);
    for (int pairs : {8, 12, 16, 20, 40}) {
        const std::string text = RandomHex(random, pairs) + "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG";
        ExpectSameDecoding(text, pairs);
        int error = 0;
        std::uint8_t out[64];
        EXPECT_GE(DecodePairs(text.data(), pairs, out, error), 0);
    }
}

TEST(HexPairs, FieldValueOrMinusOne) {
    EXPECT_EQ(HexField("0007fFfF", 8), 0x7FFFF);
    EXPECT_EQ(HexField("ABC", 3), 0xABC);
    EXPECT_EQ(HexField("12G4", 4), -1);
    EXPECT_EQ(HexField("123G", 4), -1);
    EXPECT_EQ(HexField("12:", 3), -1);
}

// What the readers report for a bad digit in a record long enough for the
// fast paths: the column of the pair that holds it.
struct DigitCase {
    std::string name;
    std::string fileName;
    std::string line;
    int badAt; // 0-based character of the line made bad
    std::string detail;
};

void PrintTo(const DigitCase& c, std::ostream* os) {
    *os << c.name;
}

class LongRecordDigit : public LoaderFixture, public ::testing::WithParamInterface<DigitCase> {};

TEST_P(LongRecordDigit, FailsNamingThePairsColumn) {
    const DigitCase& c = GetParam();
    std::string bad = c.line;
    bad[static_cast<std::size_t>(c.badAt)] = 'g';
    Load(c.fileName, c.line + "\r\n" + bad + "\r\n");
    EXPECT_EQ(sink.only().kind, MessageKind::FormatError);
    EXPECT_EQ(sink.only().line, 2);
    EXPECT_EQ(sink.only().detail, c.detail);
    EXPECT_EQ(WrittenRuns().size(), 1U) << "nothing of the bad record is placed";
}

const std::string kData24 = "000102030405060708090A0B0C0D0E0F1011121314151617";
const std::string kHex24 = IntelHexLine(0, 0x1000, kData24);
const std::string kS3Line = SRecordLine(3, 0x2000, kData24);

INSTANTIATE_TEST_SUITE_P(
    Rows, LongRecordDigit,
    ::testing::Values(
        // :18 1000 00 data... : the data starts at column 10
        DigitCase{"hex_first_data_digit", "p.hex", kHex24, 9,
                  "not a hexadecimal digit at column 10"},
        DigitCase{"hex_second_digit_of_pair_16", "p.hex", kHex24, 9 + 33,
                  "not a hexadecimal digit at column 42"},
        DigitCase{"hex_last_data_digit", "p.hex", kHex24, 9 + 47,
                  "not a hexadecimal digit at column 56"},
        DigitCase{"hex_checksum", "p.hex", kHex24, 9 + 48, "not a hexadecimal digit at column 58"},
        // S3 1D 00002000 data... : the data starts at column 13
        DigitCase{"s3_first_data_digit", "p.s", kS3Line, 12,
                  "not a hexadecimal digit at column 13"},
        DigitCase{"s3_pair_8", "p.s", kS3Line, 12 + 16, "not a hexadecimal digit at column 29"},
        DigitCase{"s3_checksum", "p.s", kS3Line, 12 + 49, "not a hexadecimal digit at column 61"}),
    RowName{});

} // namespace
} // namespace quillon::test
