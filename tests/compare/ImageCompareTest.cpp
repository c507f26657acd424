/*
 * Checks CompareImages against a slow model that decides address by address. A test fills two
 * Sides over the same addresses, gives both to Model and to CompareImages, and ExpectSame matches
 * the ranges and recounts the totals from the model. Small random images cover the mixture of
 * cases, while hand-made ones cover empty sides, ignored spans and the limit on kept ranges. A 24
 * MiB pair covers runs that cross the parts of a divided scan, and the progress reports.
 */
#include "compare/ImageCompare.h"

#include "support/TestImage.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace quillon {
namespace {

using test::MakeImage;

// One side of a compare: an image and what of it was written.
struct Side {
    // Bytes and written ranges are separate: a test can change a byte through image.At without
    // marking it, or mark a range without touching its bytes.
    BufferArea image;
    WrittenRanges written;
    SourceId file = kNoSource;
    SourceId fill = kNoSource;

    // The source numbers come from this side's own record, so a mark on one side must use that
    // side's file or fill.
    Side(std::int64_t first, std::int64_t last) : image(MakeImage(first, last)) {
        file = written.AddSource(SourceKind::File, "a.hex");
        fill = written.AddSource(SourceKind::Fill, "fill");
    }
    // Both ends are included. A later write over the same addresses replaces the bytes.
    void Write(std::int64_t first, std::int64_t last, std::uint8_t value, bool byFill = false) {
        for (std::int64_t a = first; a <= last; ++a) {
            *image.At(a) = value;
        }
        written.MarkWritten(first, last, byFill ? fill : file);
    }
};

// The compare worked out a byte at a time: each address's kind, the runs
// of one kind at consecutive addresses.
std::vector<Difference> Model(const Side& a, const Side& b,
                              const std::vector<AddressSpan>& ignored) {
    std::vector<Difference> out;
    // The bounds are those of the first side and serve to read both, so the two images must cover
    // the same addresses.
    for (std::int64_t at = a.image.First; at <= a.image.Last; ++at) {
        bool skip = false;
        for (const AddressSpan& s : ignored) {
            // The spans include both ends and may overlap or come in any order, since all of them
            // are tried for each address.
            skip = skip || (s.first <= at && at <= s.last);
        }
        const bool inA = a.written.IsWritten(at);
        const bool inB = b.written.IsWritten(at);
        // An address drops out when it is ignored, written on neither side, or written on both
        // with equal bytes. A byte changed at an address that neither side has written therefore
        // does not count.
        if (skip || (!inA && !inB) || (inA && inB && *a.image.At(at) == *b.image.At(at))) {
            continue;
        }
        const DifferenceKind kind = inA && inB ? DifferenceKind::Differ
                                    : inA      ? DifferenceKind::OnlyInImage
                                               : DifferenceKind::OnlyInFile;
        // A skipped address breaks a run, because the last end is then no longer at - 1:
        // differences at 10 and 12 with 11 equal make two ranges. A change of kind at the next
        // address begins a new range too.
        if (!out.empty() && out.back().kind == kind && out.back().last == at - 1) {
            out.back().last = at;
        } else {
            // The two bytes kept are those at the first address of the range; extending it leaves
            // them as they are.
            out.push_back({at, at, kind, *a.image.At(at), *b.image.At(at)});
        }
    }
    return out;
}

// Takes a result in which all ranges were kept, as the sizes must match. That check comes first
// and leaves the function, so the loop cannot read past the end of r.ranges.
void ExpectSame(const std::vector<Difference>& model, const CompareResult& r) {
    ASSERT_EQ(r.ranges.size(), model.size());
    CompareTotals t;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const Difference& m = model[i];
        const Difference& d = r.ranges[i];
        EXPECT_EQ(d.first, m.first) << i;
        EXPECT_EQ(d.last, m.last) << i;
        EXPECT_EQ(d.kind, m.kind) << i;
        const auto bytes = static_cast<std::uint64_t>(m.last - m.first + 1);
        switch (m.kind) {
        case DifferenceKind::Differ:
            // The bytes are compared for this kind alone. In a range written on one side the other
            // byte has no meaning, and a model row may leave both out.
            EXPECT_EQ(d.imageByte, m.imageByte) << i;
            EXPECT_EQ(d.fileByte, m.fileByte) << i;
            t.differBytes += bytes;
            ++t.differRanges;
            break;
        case DifferenceKind::OnlyInImage:
            t.imageOnlyBytes += bytes;
            ++t.imageOnlyRanges;
            break;
        case DifferenceKind::OnlyInFile:
            t.fileOnlyBytes += bytes;
            ++t.fileOnlyRanges;
            break;
        }
    }
    EXPECT_EQ(r.totals.differBytes, t.differBytes);
    EXPECT_EQ(r.totals.differRanges, t.differRanges);
    EXPECT_EQ(r.totals.imageOnlyBytes, t.imageOnlyBytes);
    EXPECT_EQ(r.totals.imageOnlyRanges, t.imageOnlyRanges);
    EXPECT_EQ(r.totals.fileOnlyBytes, t.fileOnlyBytes);
    EXPECT_EQ(r.totals.fileOnlyRanges, t.fileOnlyRanges);
}

// Random scattered loads and fills on both sides, the second side mostly a
// copy of the first so that equal stretches, runs of every length and
// ranges written on one side only all occur; ignored ranges over any of it.
TEST(ImageCompareTest, AgreesWithAByteModelOnRandomImages) {
    // The fixed seed repeats the same images from run to run with one standard library; the
    // distribution's results may differ in another.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        // The images start at 0, 1000 or 2000 in turn, so an address used as an index from zero
        // would show in two rounds out of three.
        const std::int64_t first = std::int64_t{0x1000} * (round % 3);
        const std::int64_t last = first + 0xFFF;
        Side a(first, last);
        Side b(first, last);
        const auto pick = [&](std::int64_t lo, std::int64_t hi) {
            return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
        };
        for (std::int64_t n = pick(0, 12); n > 0; --n) {
            const std::int64_t f = pick(first, last);
            const std::int64_t l = std::min(last, f + pick(0, 300));
            const auto v = static_cast<std::uint8_t>(pick(0, 255));
            const bool byFill = pick(0, 3) == 0;
            a.Write(f, l, v, byFill);
            // About four writes in five go to both sides with the same value; the others leave
            // ranges written on the first side alone.
            if (pick(0, 4) != 0) {
                b.Write(f, l, v, byFill);
            }
        }
        for (std::int64_t n = pick(0, 6); n > 0; --n) {
            const std::int64_t f = pick(first, last);
            b.Write(f, std::min(last, f + pick(0, 200)), static_cast<std::uint8_t>(pick(0, 255)));
        }
        // These bytes are changed without being marked, so some fall where nothing is written and
        // must not be reported.
        for (std::int64_t n = pick(0, 40); n > 0; --n) {
            const std::int64_t at = pick(first, last);
            *b.image.At(at) = static_cast<std::uint8_t>(pick(0, 255)); // changed, or not
        }
        std::vector<AddressSpan> ignored;
        for (std::int64_t n = pick(0, 3); n > 0; --n) {
            const std::int64_t f = pick(first, last);
            ignored.push_back({f, std::min(last, f + pick(0, 400))});
        }
        SCOPED_TRACE(round);
        ExpectSame(Model(a, b, ignored),
                   CompareImages(a.image, a.written, b.image, b.written, ignored));
    }
}

TEST(ImageCompareTest, IdenticalAndEmptyImages) {
    Side a(0, 0xFF);
    Side b(0, 0xFF);
    EXPECT_TRUE(CompareImages(a.image, a.written, b.image, b.written, {}).totals.Identical());

    // Unwritten FF never equals a written FF.
    b.Write(0x10, 0x1F, 0xFF);
    // The row names no bytes, as ExpectSame does not look at them for a range on one side.
    ExpectSame({{0x10, 0x1F, DifferenceKind::OnlyInFile}},
               CompareImages(a.image, a.written, b.image, b.written, {}));
    // The same bytes are now written on both sides, here by a fill and there by a file: the source
    // makes no difference.
    a.Write(0x10, 0x1F, 0xFF, true);
    EXPECT_TRUE(CompareImages(a.image, a.written, b.image, b.written, {}).totals.Identical());
    const std::vector<AddressSpan> all = {{0, 0xFF}};
    // This byte is written on the first side alone and would be a difference if the ignored span
    // did not cover the whole image.
    a.Write(0x80, 0x80, 1);
    EXPECT_TRUE(CompareImages(a.image, a.written, b.image, b.written, all).totals.Identical());
}

// The first maxKept ranges of all kinds in address order, the totals whole.
TEST(ImageCompareTest, KeepsTheFirstRangesAndCountsAll) {
    Side a(0, 0xFFF);
    Side b(0, 0xFFF);
    a.Write(0, 0xFFF, 0);
    b.Write(0x800, 0xFFF, 0);
    // Changes one byte in four over the upper half, which gives 0x800 / 4 = 0x200 ranges of one
    // byte. With the unwritten lower half before them the model has 513, of which 3 are kept and
    // 510 are not.
    for (std::int64_t at = 0x800; at <= 0xFFF; at += 4) {
        *b.image.At(at) = 1;
    }
    const std::vector<Difference> model = Model(a, b, {});
    const CompareResult r = CompareImages(a.image, a.written, b.image, b.written, {}, 3);
    ASSERT_EQ(r.ranges.size(), 3U);
    EXPECT_EQ(r.ranges[0].kind, DifferenceKind::OnlyInImage);
    EXPECT_EQ(r.ranges[2].first, model[2].first);
    EXPECT_EQ(r.totals.differRanges, 0x200U);
    EXPECT_EQ(r.NotKept(), model.size() - 3);
}

// Large enough for the threads, with runs across the parts' ends: long
// differing runs, single bytes, and a run at the very last address.
TEST(ImageCompareTest, ParallelScanJoinsRunsAcrossParts) {
    constexpr std::int64_t kSize = std::int64_t{24} << 20;
    Side a(0, kSize - 1);
    Side b(0, kSize - 1);
    test::FillPattern(a.image);
    test::FillPattern(b.image);
    // Marked directly, since Write would replace the pattern with a single value.
    a.written.MarkWritten(0, kSize - 1, a.file);
    // The two marks leave the nine addresses from kSize - 99 to kSize - 91 unwritten on the second
    // side.
    b.written.MarkWritten(0, kSize - 100, b.file);
    b.written.MarkWritten(kSize - 90, kSize - 1, b.file);
    std::mt19937 random(3);
    for (int n = 0; n < 40; ++n) {
        const auto at = std::uniform_int_distribution<std::int64_t>(0, kSize - 1)(random);
        // Even turns flip up to 3 MiB, odd ones a single byte. Where two runs overlap the second
        // flip restores the byte, which adds equal stretches inside them.
        const std::int64_t len = n % 2 == 0 ? (std::int64_t{3} << 20) : 1;
        for (std::int64_t i = at; i < std::min(kSize, at + len); ++i) {
            *b.image.At(i) ^= 0x5A;
        }
    }
    *b.image.At(kSize - 1) ^= 1;
    // The last byte differs whether or not a run reached it, since the changes there come to 5A ^
    // 1 = 5B or to 1, and neither is zero.
    const std::vector<Difference> model = Model(a, b, {});
    ExpectSame(model, CompareImages(a.image, a.written, b.image, b.written, {}));
    const CompareResult few = CompareImages(a.image, a.written, b.image, b.written, {}, 5);
    ASSERT_EQ(few.ranges.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(few.ranges[i].first, model[i].first);
        EXPECT_EQ(few.ranges[i].last, model[i].last);
    }
    EXPECT_EQ(few.totals.Ranges(), model.size());

    // Told between rounds of parts, the same ranges come out; asked to stop,
    // the compare says so.
    struct Progress : WorkProgress {
        bool Going(std::int64_t done, std::int64_t total) override {
            // The total is the number of addresses written on both sides, which is the size less
            // the gap of nine.
            EXPECT_EQ(total, kSize - 9);
            told.push_back(done);
            // The report is stored first, so the count is at least 1 here and a stopAt of 0 lets
            // the scan run to its end.
            return told.size() != stopAt;
        }
        std::size_t stopAt = 0;
        std::vector<std::int64_t> told;
    } progress;
    ExpectSame(model, CompareImages(a.image, a.written, b.image, b.written, {}, kMaxKeptDifferences,
                                    &progress));
    ASSERT_GE(progress.told.size(), 2U);
    EXPECT_EQ(progress.told.back(), kSize - 9);
    // stopAt is held against the number of stored reports, so the old ones have to go before the
    // next run.
    progress.told.clear();
    progress.stopAt = 1;
    EXPECT_TRUE(
        CompareImages(a.image, a.written, b.image, b.written, {}, kMaxKeptDifferences, &progress)
            .cancelled);
    // Once told to stop, the compare does not ask again.
    EXPECT_EQ(progress.told.size(), 1U);
}

} // namespace
} // namespace quillon
