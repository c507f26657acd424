/*
 * Tests turning typed hex or text into byte patterns, and finding those patterns in an image. The
 * parsing tests look at the error, its offset and the pattern's length. The Search fixture lays
 * out a small image beside its WrittenRanges, and its tests run FindForward and FindBackward from
 * a caret over either scope. The last suite sets FindFirstIn and FindLastIn against a byte-by-byte
 * check, once for each SIMD level; that level is set outside the fixture object, so it has to be
 * put back after each test.
 */
#include "search/ImageSearch.h"

#include "records/SimdLevel.h"
#include "support/TestImage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quillon {
namespace {

using test::MakeImage;
using test::PutBytes;

// A row that parses is judged by size and one that fails by offset; the field that does not apply
// is 0 and is not compared.
struct PatternCase {
    const char* name;
    const char* text;
    PatternError error;
    std::size_t offset;
    std::size_t size;
};

class HexPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(HexPattern, ParsesPairsWildcardsAndSpaces) {
    const PatternCase& c = GetParam();
    const PatternParse parse = ParseHexPattern(c.text);
    EXPECT_EQ(parse.error, c.error);
    if (parse.ok()) {
        EXPECT_EQ(parse.pattern.size(), c.size);
    } else {
        EXPECT_EQ(parse.offset, c.offset);
    }
}

// A bad pair is reported at its first character, not at the one that spoils it: in "DE ?F" the
// offset is 3, where the '?' stands, and in "D E" it is 0, although the space is at 1. A lone last
// digit counts as such a pair, so "DEA" gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexPattern,
    ::testing::Values(PatternCase{"spaced", "DE AD be EF", PatternError::None, 0, 4},
                      PatternCase{"packed", "DEADBEEF", PatternError::None, 0, 4},
                      PatternCase{"wildcard", " DE??EF ", PatternError::None, 0, 3},
                      PatternCase{"empty", "", PatternError::Empty, 0, 0},
                      PatternCase{"spaces-only", "   ", PatternError::Empty, 0, 0},
                      PatternCase{"odd-digits", "DEA", PatternError::BadHex, 2, 0},
                      PatternCase{"space-in-pair", "D E", PatternError::BadHex, 0, 0},
                      PatternCase{"half-wildcard", "DE ?F", PatternError::BadHex, 3, 0},
                      PatternCase{"not-hex", "DE GG", PatternError::BadHex, 3, 0}),
    [](const auto& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(TextPattern, TakesAsciiOnly) {
    EXPECT_TRUE(ParseTextPattern("Boot v1.2", true).ok());
    EXPECT_EQ(ParseTextPattern("", false).error, PatternError::Empty);
    const PatternParse umlaut = ParseTextPattern("ab\xC3\xA4", false);
    EXPECT_EQ(umlaut.error, PatternError::NotAscii);
    EXPECT_EQ(umlaut.offset, 2U);
}

// EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so cannot
// stand in a function that returns one. A bad pattern therefore marks the test as failed, but the
// caller goes on with whatever the parse left.
BytePattern Hex(const char* text) {
    PatternParse parse = ParseHexPattern(text);
    EXPECT_TRUE(parse.ok()) << text;
    return parse.pattern;
}

// An image at 1000-10FF: DE AD BE EF at 1020 (written), at 1080 split over two
// touching ranges, "Reset" at 10F0 (written), and 12 FF 34 at 1040 with 1041
// unwritten.
class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        image = MakeImage(0x1000, 0x10FF);
        const SourceId a = written.AddSource(SourceKind::Fill, "a");
        const SourceId b = written.AddSource(SourceKind::Fill, "b");
        PutBytes(image, 0x1020, {0xDE, 0xAD, 0xBE, 0xEF});
        written.MarkWritten(0x1020, 0x1023, a);
        PutBytes(image, 0x1040, {0x12, 0xFF, 0x34});
        written.MarkWritten(0x1040, 0x1040, a);
        // Marking 1040 and 1042 apart leaves 1041 out: its FF was put into the image, yet no range
        // covers it, which is what tells the two scopes apart.
        written.MarkWritten(0x1042, 0x1042, a);
        PutBytes(image, 0x1080, {0xDE, 0xAD, 0xBE, 0xEF});
        written.MarkWritten(0x1080, 0x1081, a);
        written.MarkWritten(0x1082, 0x1083, b);
        PutBytes(image, 0x10F0, {'R', 'e', 's', 'e', 't'});
        written.MarkWritten(0x10F0, 0x10F4, b);
        PutBytes(image, 0x10FE, {0xAB, 0xCD});
    }
    std::optional<FoundMatch> forward(const BytePattern& p, std::int64_t from,
                                      SearchScope scope = SearchScope::WholeImage) {
        return FindForward(image, written, p, scope, from);
    }
    std::optional<FoundMatch> backward(const BytePattern& p, std::int64_t from,
                                       SearchScope scope = SearchScope::WholeImage) {
        return FindBackward(image, written, p, scope, from);
    }
    // -1 stands for no match; it cannot be mistaken for an address, as the image starts at 1000.
    static std::int64_t at(const std::optional<FoundMatch>& m) { return m ? m->first : -1; }

    BufferArea image;
    WrittenRanges written;
};

TEST_F(Search, FindsHexAndWildcardsFromTheCaretAndWraps) {
    const BytePattern word = Hex("DE AD BE EF");
    EXPECT_EQ(at(forward(word, 0x1000)), 0x1020);
    EXPECT_EQ(at(forward(word, 0x1020)), 0x1020) << "a match at the caret itself";
    EXPECT_EQ(at(forward(word, 0x1021)), 0x1080);
    const auto wrapped = forward(word, 0x1081);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->first, 0x1020);
    EXPECT_TRUE(wrapped->wrapped);
    EXPECT_FALSE(forward(word, 0x1000)->wrapped);

    // Going backward, a match counts by its first byte: from 107F the one at 1080 is still ahead,
    // so 1020 is the nearest. From 101F nothing starts at or before the caret, and the search
    // wraps to the last match, 1080.
    EXPECT_EQ(at(backward(word, 0x10FF)), 0x1080);
    EXPECT_EQ(at(backward(word, 0x107F)), 0x1020);
    const auto back = backward(word, 0x101F);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, 0x1080);
    EXPECT_TRUE(back->wrapped);

    EXPECT_EQ(at(forward(Hex("DE ?? ?? EF"), 0x1021)), 0x1080);
    EXPECT_EQ(at(forward(Hex("?? AD"), 0x1000)), 0x1020) << "a wildcard first";
    EXPECT_EQ(at(forward(Hex("FF FF"), 0x1000)), 0x1000) << "blank bytes match too";
    EXPECT_EQ(at(forward(Hex("?? ??"), 0x10FF)), 0x1000) << "no room at the last byte";
    EXPECT_EQ(forward(Hex("DE AD BE EE"), 0x1000), std::nullopt);
    EXPECT_EQ(backward(Hex("DE AD BE EE"), 0x10FF), std::nullopt);
}

TEST_F(Search, AMatchEndingOnTheImagesLastByteIsFound) {
    EXPECT_EQ(at(forward(Hex("ABCD"), 0x1000)), 0x10FE);
    EXPECT_EQ(at(backward(Hex("ABCD"), 0x10FF)), 0x10FE);
    EXPECT_EQ(at(forward(Hex("CD"), 0x10FF)), 0x10FF);
    // CD is the last byte and the image's first byte is a blank FF, so a search that joined the
    // end to the start would report a match here.
    EXPECT_EQ(forward(Hex("CD FF"), 0x1000), std::nullopt) << "nothing past the end";
    // Longer than the image.
    const std::string big(std::size_t{0x101} * 2, 'F');
    EXPECT_EQ(forward(Hex(big.c_str()), 0x1000), std::nullopt);
}

TEST_F(Search, WrittenOnlyKeepsToWrittenBytesButCrossesTouchingRanges) {
    const BytePattern word = Hex("DE AD BE EF");
    const auto only = SearchScope::WrittenOnly;
    // 1080-1083 is two ranges of two sources that touch: one run.
    EXPECT_EQ(at(forward(word, 0x1021, only)), 0x1080);
    EXPECT_EQ(at(backward(word, 0x10FF, only)), 0x1080);
    // 12 ?? 34 spans the unwritten 1041 (found in the whole image only).
    EXPECT_EQ(at(forward(Hex("12 ?? 34"), 0x1000)), 0x1040);
    // A wildcard takes any value but not any address: the byte under it must be written as well,
    // in both directions.
    EXPECT_EQ(forward(Hex("12 ?? 34"), 0x1000, only), std::nullopt);
    EXPECT_EQ(backward(Hex("12 ?? 34"), 0x10FF, only), std::nullopt);
    EXPECT_EQ(at(forward(Hex("34"), 0x1000, only)), 0x1042);
    EXPECT_EQ(forward(Hex("FF"), 0x1000, only), std::nullopt);
    EXPECT_EQ(at(forward(Hex("FF"), 0x1000)), 0x1000);
    EXPECT_EQ(forward(Hex("AB CD"), 0x1000, only), std::nullopt) << "the end is unwritten";
}

TEST_F(Search, TextMatchesCaseAsAsked) {
    const PatternParse exact = ParseTextPattern("reset", true);
    const PatternParse either = ParseTextPattern("reset", false);
    EXPECT_EQ(forward(exact.pattern, 0x1000), std::nullopt);
    EXPECT_EQ(at(forward(either.pattern, 0x1000)), 0x10F0);
    EXPECT_EQ(at(backward(either.pattern, 0x10FF, SearchScope::WrittenOnly)), 0x10F0);
    EXPECT_EQ(at(forward(ParseTextPattern("Reset", true).pattern, 0x1000)), 0x10F0);
    // Folding covers letters only: '@' (40) is not '`' (60).
    PutBytes(image, 0x1010, {'`'});
    // The two differ only in bit 20, just as 'A' (41) and 'a' (61) do, so folding by that bit
    // alone, without asking whether the byte is a letter, would match the '`' at 1010.
    EXPECT_EQ(forward(ParseTextPattern("@", false).pattern, 0x1000), std::nullopt);
}

// Every way of searching against a plain comparison at every start, on
// random bytes from a small alphabet (many near-misses) and random ranges,
// through each vector path and the plain one.
class SearchAgainstBruteForce : public ::testing::TestWithParam<SimdLevel> {
  protected:
    void SetUp() override { LimitSimdLevel(GetParam()); }
    // The limit lasts beyond this test, so without raising it again, the tests run afterwards
    // would keep to the level set here.
    void TearDown() override { LimitSimdLevel(SimdLevel::Avx2); }
};

TEST_P(SearchAgainstBruteForce, AgreesForEveryScopeAndDirection) {
    // The seed is fixed and the numbers are reduced with % instead of a standard distribution,
    // whose results differ between libraries, so each SIMD level meets the same image, ranges and
    // trials.
    std::mt19937 random(11);
    BufferArea image = MakeImage(0x200, 0x11FF);
    WrittenRanges written;
    const SourceId one = written.AddSource(SourceKind::Fill, "one");
    const SourceId two = written.AddSource(SourceKind::Fill, "two");
    for (std::int64_t a = image.First; a <= image.Last; ++a) {
        *image.At(a) = static_cast<std::uint8_t>("aAbB\xFF"[random() % 5]);
    }
    // A range is 1 to 12 bytes long and starts at 11EA at the latest, so it ends by 11F5, inside
    // the image. The gap after it is 0 to 2 bytes; 0 makes two ranges touch, at times with
    // different sources, and a written-only match has to run across that border.
    for (std::int64_t a = image.First; a < image.Last - 20;) {
        const std::int64_t size = 1 + static_cast<std::int64_t>(random() % 12);
        written.MarkWritten(a, a + size - 1, random() % 2 == 0 ? one : two);
        a += size + static_cast<std::int64_t>(random() % 3);
    }
    const std::vector<BytePattern> patterns = {ParseTextPattern("ab", false).pattern,
                                               ParseTextPattern("aB", true).pattern,
                                               Hex("61 ?? 62"),
                                               Hex("FF FF FF"),
                                               Hex("?? 41 ?? 42"),
                                               Hex("42"),
                                               ParseTextPattern("bAbaB", false).pattern,
                                               Hex("FF ?? ?? ?? ?? ?? ?? 61")};
    for (std::size_t pi = 0; pi < patterns.size(); ++pi) {
        const BytePattern& p = patterns[pi];
        const auto n = static_cast<std::int64_t>(p.size());
        for (const SearchScope scope : {SearchScope::WholeImage, SearchScope::WrittenOnly}) {
            const auto matchesAt = [&](std::int64_t s) {
                // The room test comes first so that Matches is not run on bytes past the image's
                // end.
                if (s + n - 1 > image.Last || !p.Matches(image.At(s))) {
                    return false;
                }
                // The scope is part of the loop's condition, so for the whole image the body does
                // not run; otherwise each byte of the match, wildcards too, must be written.
                for (std::int64_t i = s; scope == SearchScope::WrittenOnly && i < s + n; ++i) {
                    if (!written.IsWritten(i)) {
                        return false;
                    }
                }
                return true;
            };
            for (int trial = 0; trial < 60; ++trial) {
                std::int64_t lo = image.First + static_cast<std::int64_t>(random() % 0x1000);
                std::int64_t hi = image.First + static_cast<std::int64_t>(random() % 0x1000);
                if (lo > hi) {
                    std::swap(lo, hi);
                }
                std::optional<std::int64_t> first;
                std::optional<std::int64_t> last;
                // lo and hi bound where a match starts, not where it ends: with three bytes, a
                // match at hi reaches to hi + 2 and still counts.
                for (std::int64_t s = lo; s <= hi; ++s) {
                    if (matchesAt(s)) {
                        first = first ? first : s;
                        last = s;
                    }
                }
                EXPECT_EQ(FindFirstIn(image, written, p, scope, lo, hi), first)
                    << pi << " " << lo << ".." << hi;
                EXPECT_EQ(FindLastIn(image, written, p, scope, lo, hi), last)
                    << pi << " " << lo << ".." << hi;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SearchAgainstBruteForce,
                         ::testing::Values(SimdLevel::Plain, SimdLevel::Sse2, SimdLevel::Avx2),
                         [](const auto& row) {
                             return std::string(row.param == SimdLevel::Plain  ? "Plain"
                                                : row.param == SimdLevel::Sse2 ? "Sse2"
                                                                               : "Avx2");
                         });

} // namespace
} // namespace quillon
