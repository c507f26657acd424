// The record readers decode hex pairs many at a time; the one-pair-at-a-time
// decoder is the reference. Both must agree on the bytes, the sum and the
// first bad pair for every length and every place a bad character can be.
// Every input ends flush against an unreadable page, so that reading one
// character too many faults.
#include "records/HexPairs.h"

#include "support/PageEndText.h"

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

PageEndText& Guarded() {
    static PageEndText page;
    return page;
}

void ExpectSameDecoding(const std::string& text, int pairs) {
    std::uint8_t fast[256 + 16] = {};
    std::uint8_t plain[256 + 16] = {};
    int fastError = -7;
    int plainError = -7;
    const char* p = Guarded().Place(text).data();
    const std::int64_t fastSum = DecodePairs(p, pairs, fast, fastError);
    const std::int64_t plainSum = DecodePairsScalar(p, pairs, plain, plainError);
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

TEST(HexPairs, DecodingLooksAtNothingBeyondItsPairs) {
    // Characters after the last pair are never looked at: a bad one there
    // changes nothing. (Reading past the input at all faults: see Guarded.)
    std::mt19937 random(3);
    for (int pairs : {8, 12, 16, 20, 40}) {
        const std::string text = RandomHex(random, pairs) + "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG";
        ExpectSameDecoding(text, pairs);
        int error = 0;
        std::uint8_t out[64];
        EXPECT_GE(DecodePairs(Guarded().Place(text).data(), pairs, out, error), 0);
    }
}

TEST(HexPairs, FieldValueOrMinusOne) {
    const auto field = [](std::string_view digits) {
        return HexField(Guarded().Place(digits).data(), static_cast<int>(digits.size()));
    };
    EXPECT_EQ(field("0007fFfF"), 0x7FFFF);
    EXPECT_EQ(field("ABC"), 0xABC);
    EXPECT_EQ(field("12G4"), -1);
    EXPECT_EQ(field("123G"), -1);
    EXPECT_EQ(field("12:"), -1);
}

} // namespace
} // namespace quillon::test
