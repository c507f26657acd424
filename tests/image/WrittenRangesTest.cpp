#include "image/WrittenRanges.h"

#include "image/SharedState.h"
#include "sums/FillGaps.h"
#include "support/TestImage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::MakeImage;

// "first-last:source" for each range, sources by name, addresses in hex.
std::string Describe(const WrittenRanges& w) {
    std::string out;
    char buf[64];
    for (const WrittenRange& r : w.Ranges()) {
        std::snprintf(buf, sizeof buf, "%llX-%llX:", static_cast<unsigned long long>(r.first),
                      static_cast<unsigned long long>(r.last));
        out += buf + w.Source(r.source).name + ' ';
    }
    return out;
}

class WrittenRangesTest : public ::testing::Test {
  protected:
    // The bounds are inclusive: a 64 KiB image ending at FFFF, the end that the wrapping fill
    // below runs past.
    void SetUp() override { ASSERT_TRUE(state.NewImage(0, 0xFFFF)); }

    SourceId File(const char* name) { return state.Written.AddSource(SourceKind::File, name); }

    // A load of bytes at start, placed as the readers place them.
    void Load(SourceId source, std::int64_t start, std::vector<std::uint8_t> bytes,
              std::uint32_t line) {
        // Noting comes first because it compares the new bytes with those still in the buffer.
        // After the copy the two would be equal and no overlap could be found.
        state.Written.NoteLoad(state.Buffer, start, bytes.data(), bytes.size(), source, line);
        std::copy(bytes.begin(), bytes.end(), state.Buffer.At(start));
    }

    SharedState state;
};

TEST_F(WrittenRangesTest, AscendingRecordsOfOneFileAreOneRangeWithItsLines) {
    const SourceId a = File("a.hex");
    Load(a, 0x100, {1, 2, 3, 4}, 1);
    Load(a, 0x104, {5, 6}, 2);
    Load(a, 0x106, {7}, 3);
    Load(a, 0x200, {8}, 4); // a gap: a second range
    ASSERT_EQ(state.Written.Ranges().size(), 2u);
    const WrittenRange& r = state.Written.Ranges()[0];
    EXPECT_EQ(r.first, 0x100);
    EXPECT_EQ(r.last, 0x106);
    EXPECT_EQ(r.firstLine, 1u);
    EXPECT_EQ(r.lastLine, 3u);
    EXPECT_EQ(state.Written.BytesWritten(), 8);
    EXPECT_TRUE(state.Written.Overlaps().empty());
}

TEST_F(WrittenRangesTest, DescendingAndTouchingRecordsMergeOnlyWithinOneSource) {
    const SourceId a = File("a");
    const SourceId b = File("b");
    Load(a, 0x20, {1}, 2);
    Load(a, 0x1F, {1}, 3); // just below: joins
    Load(b, 0x21, {1}, 1); // touches, another source: stays apart
    Load(a, 0x10, {1}, 4);
    EXPECT_EQ(Describe(state.Written), "10-10:a 1F-20:a 21-21:b ");
    // 14 bytes from 11 end at 1E, so they touch 10 below and 1F above, and three pieces become
    // one.
    Load(a, 0x11, std::vector<std::uint8_t>(14, 9), 5); // fills the hole
    EXPECT_EQ(Describe(state.Written), "10-20:a 21-21:b ");
    EXPECT_EQ(state.Written.Ranges()[0].firstLine, 2u);
    EXPECT_EQ(state.Written.Ranges()[0].lastLine, 5u);
}

TEST_F(WrittenRangesTest, ALaterWriteSplitsARangeOfAnotherSource) {
    const SourceId a = File("a");
    Load(a, 0x100, std::vector<std::uint8_t>(0x100, 0), 1);
    StoreBlock(state, 0x140, 0x17F, 0x55);
    EXPECT_EQ(Describe(state.Written), "100-13F:a 140-17F:Block Store 180-1FF:a ");
    // Over the fill and past both ends of it.
    const SourceId b = File("b");
    // 60 hex bytes from 130 end at 18F: the fill's range disappears and both pieces of a lose 10
    // hex bytes.
    Load(b, 0x130, std::vector<std::uint8_t>(0x60, 0), 1);
    EXPECT_EQ(Describe(state.Written), "100-12F:a 130-18F:b 190-1FF:a ");
    StoreBlock(state, 0x100, 0x1FF, 0);
    EXPECT_EQ(Describe(state.Written), "100-1FF:Block Store ");
}

TEST_F(WrittenRangesTest, FillsWrapAroundTheEndOfTheImage) {
    // A first address above the last means two stretches, FF00-FFFF and 0-FF. Ranges are listed by
    // address, so the part after the wrap comes first.
    StoreBlock(state, 0xFF00, 0x00FF, 0x11);
    EXPECT_EQ(Describe(state.Written), "0-FF:Block Store FF00-FFFF:Block Store ");
    EXPECT_EQ(*state.Buffer.At(0x00FF), 0x11);
    EXPECT_EQ(*state.Buffer.At(0x0100), 0xFF);

    // Gaps of a wrapped range: only the unwritten bytes change.
    const SourceId a = File("a");
    Load(a, 0xFF80, {1, 2}, 1);
    // Of FE00-FFFF and 0-1FF, the addresses FF00-FFFF and 0-FF are already written. That leaves
    // 100 hex bytes on either side, and the return value counts both.
    EXPECT_EQ(FillGaps(state, 0xFE00, 0x01FF, 0x22), 0x100 + 0x100);
    EXPECT_EQ(*state.Buffer.At(0xFE00), 0x22);
    EXPECT_EQ(*state.Buffer.At(0xFF80), 1);
    EXPECT_EQ(*state.Buffer.At(0xFF90), 0x11);
    EXPECT_EQ(*state.Buffer.At(0x01FF), 0x22);
    EXPECT_EQ(*state.Buffer.At(0x0200), 0xFF);
    EXPECT_EQ(Describe(state.Written), "0-FF:Block Store 100-1FF:Fill Gaps FE00-FEFF:Fill Gaps "
                                       "FF00-FF7F:Block Store FF80-FF81:a FF82-FFFF:Block Store ");
    EXPECT_EQ(FillGaps(state, 0, 0x1FF, 0x33), 0) << "nothing left to fill";
}

TEST_F(WrittenRangesTest, NewImageAndClearForgetEverything) {
    const SourceId a = File("a");
    Load(a, 0, {1}, 1);
    // The same address with another value, so that there is an overlap to forget as well as a
    // range.
    Load(a, 0, {2}, 2);
    ASSERT_EQ(state.Written.OverlapCount(), 1u);
    state.ClearImage();
    EXPECT_TRUE(state.Written.Ranges().empty());
    EXPECT_EQ(state.Written.OverlapCount(), 0u);
    EXPECT_EQ(*state.Buffer.At(0), 0xFF);
    StoreBlock(state, 0, 0, 0);
    ASSERT_TRUE(state.NewImage(0x1000, 0x1FFF));
    EXPECT_TRUE(state.Written.Ranges().empty());
}

TEST_F(WrittenRangesTest, OverlapsAreDifferingBytesOnly) {
    const SourceId a = File("a");
    const SourceId b = File("b");
    Load(a, 0x10, {1, 2, 3, 4, 5, 6}, 7);
    Load(b, 0x10, {1, 2}, 1);       // equal bytes: no overlap
    Load(b, 0x12, {3, 9, 9, 6}, 2); // 13-14 differ
    Load(b, 0x16, {7}, 3);          // unwritten before
    ASSERT_EQ(state.Written.Overlaps().size(), 1u);
    const Overlap& o = state.Written.Overlaps()[0];
    EXPECT_EQ(o.first, 0x13);
    EXPECT_EQ(o.last, 0x14);
    EXPECT_EQ(o.source, b);
    EXPECT_EQ(o.firstLine, 2u);
    EXPECT_EQ(o.earlier, a);
    EXPECT_EQ(o.earlierFirstLine, 7u);

    // An earlier record of the same file is an earlier source as well.
    Load(b, 0x100, {0, 0, 1}, 4);
    Load(b, 0x102, {2}, 5);
    ASSERT_EQ(state.Written.Overlaps().size(), 2u);
    EXPECT_EQ(state.Written.Overlaps()[1].earlier, b);
    EXPECT_EQ(state.Written.Overlaps()[1].firstLine, 5u);
}

// What a fill wrote is padding: any later write over it, a load, another
// fill or a stored value, is no overlap. Once something else has written
// those bytes, writing them again with other values is one, a fill's too.
TEST_F(WrittenRangesTest, WritesOverPaddingAreNoOverlap) {
    const SourceId a = File("a");
    StoreBlock(state, 0x100, 0x1FF, 0x00);
    ASSERT_EQ(FillGaps(state, 0, 0x2FF, 0x11), 0x200);
    Load(a, 0x0F8, std::vector<std::uint8_t>(16, 0x55), 1); // over both fills
    StoreBlock(state, 0x180, 0x18F, 0x22);
    const SourceId op = state.Written.OperationSource("checksum");
    const std::vector<std::uint8_t> stored{1, 2, 3, 4};
    state.Written.CompareWrite(state.Buffer, 0x2FC, 0x2FF, stored.data(), op);
    state.Written.MarkWritten(0x2FC, 0x2FF, op);
    EXPECT_EQ(state.Written.OverlapCount(), 0u);

    // Over a's bytes: the fill and the store overlap, a's lines named.
    StoreBlock(state, 0x0F0, 0x0F9, 0x00);
    state.Written.CompareWrite(state.Buffer, 0x104, 0x107, stored.data(), op);
    ASSERT_EQ(state.Written.Overlaps().size(), 2u);
    EXPECT_EQ(state.Written.Overlaps()[0].first, 0x0F8);
    EXPECT_EQ(state.Written.Overlaps()[0].last, 0x0F9);
    EXPECT_EQ(state.Written.Overlaps()[0].earlier, a);
    EXPECT_EQ(state.Written.Overlaps()[1].source, op);
    EXPECT_EQ(state.Written.Overlaps()[1].earlierFirstLine, 1u);
}

TEST_F(WrittenRangesTest, ConsecutiveOverlapsOfTwoSourcesAreOne) {
    const SourceId a = File("a");
    const SourceId b = File("b");
    for (std::uint32_t i = 0; i < 64; ++i) {
        Load(a, 0x1000 + 16 * i, std::vector<std::uint8_t>(16, 1), i + 1);
    }
    // Each record of 16 starts where the one before ended and changes all its bytes from 1 to 2,
    // so the 64 overlaps join into one of 400 hex bytes.
    for (std::uint32_t i = 0; i < 64; ++i) {
        Load(b, 0x1000 + 16 * i, std::vector<std::uint8_t>(16, 2), i + 1);
    }
    ASSERT_EQ(state.Written.Overlaps().size(), 1u);
    EXPECT_EQ(state.Written.Overlaps()[0].first, 0x1000);
    EXPECT_EQ(state.Written.Overlaps()[0].last, 0x13FF);
    EXPECT_EQ(state.Written.Overlaps()[0].firstLine, 1u);
    EXPECT_EQ(Describe(state.Written), "1000-13FF:b ");
}

TEST_F(WrittenRangesTest, EveryLoadKeepsItsOwnFirstOverlaps) {
    // b changes every other byte of a: one overlap per changed byte, more
    // than are kept of one load.
    constexpr std::size_t kMore = 5;
    constexpr std::size_t kChanged = WrittenRanges::kMaxOverlaps + kMore;
    ASSERT_TRUE(state.NewImage(0, 2 * kChanged));
    const SourceId a = File("a");
    const SourceId b = File("b");
    const SourceId c = File("c");
    Load(a, 0, std::vector<std::uint8_t>(2 * kChanged, 0), 1);
    std::vector<std::uint8_t> every(2 * kChanged, 0);
    for (std::size_t i = 0; i < kChanged; ++i) {
        // Changing even addresses alone leaves an equal byte between changes, so no two of them
        // join into one overlap.
        every[2 * i] = 1;
    }
    Load(b, 0, every, 1);
    ASSERT_EQ(state.Written.Overlaps().size(), WrittenRanges::kMaxOverlaps);
    EXPECT_EQ(state.Written.OverlapCount(), kChanged);
    // Overlap k lies at address 2k. The last one kept has index kMaxOverlaps - 1, so the lowest
    // addresses are kept and the 5 beyond them are just counted.
    EXPECT_EQ(state.Written.Overlaps().back().first,
              2 * std::int64_t{WrittenRanges::kMaxOverlaps - 1});

    // Address 7 is odd, so b left 0 there and 9 differs. The limit is per load: this overlap is
    // kept although b's load used up its own share.
    Load(c, 7, {9}, 3);
    ASSERT_EQ(state.Written.Overlaps().size(), WrittenRanges::kMaxOverlaps + 1);
    EXPECT_EQ(state.Written.OverlapCount(), kChanged + 1);
    const Overlap& o = state.Written.Overlaps().back();
    EXPECT_EQ(o.first, 7);
    EXPECT_EQ(o.source, c);
    EXPECT_EQ(o.firstLine, 3u);
    EXPECT_EQ(o.earlier, b);

    // A fill keeps its own first overlaps as well and counts the rest: the
    // changed bytes of b's two pieces and c's byte between them.
    const std::size_t kept = state.Written.Overlaps().size();
    const std::uint64_t count = state.Written.OverlapCount();
    StoreBlock(state, 0, 2 * kChanged - 1, 0);
    EXPECT_EQ(state.Written.Overlaps().size(), kept + WrittenRanges::kMaxOverlaps);
    // Addresses 6, 7 and 8 all change but belong to b, c and b. Adjacent changed bytes stay apart
    // when their earlier sources differ, hence the extra 1.
    EXPECT_EQ(state.Written.OverlapCount(), count + kChanged + 1);
    const Overlap& f = state.Written.Overlaps()[kept + 3];
    EXPECT_EQ(f.first, 6);
    EXPECT_EQ(state.Written.Source(f.source).kind, SourceKind::Fill);
    EXPECT_EQ(state.Written.Overlaps()[kept + 4].earlier, c);
}

// A fill over more changed runs than it keeps counts the rest exactly:
// random bytes, runs of every length across the blocks the count takes.
TEST_F(WrittenRangesTest, AFillCountsTheOverlapsItDoesNotKeep) {
    constexpr std::int64_t kSize = std::int64_t{1} << 20;
    ASSERT_TRUE(state.NewImage(0, kSize - 1));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize));
    std::uint32_t seed = 99;
    for (std::uint8_t& b : bytes) {
        // The fixed seed gives the same bytes on every run. The low bits of such a generator
        // repeat after short cycles, so higher ones are used.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>((seed >> 16) % 3);
    }
    Load(File("a"), 0, bytes, 1);
    std::uint64_t runs = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The fill below writes 0, so just nonzero bytes change, and a stretch of them between
        // zeros makes one overlap.
        runs += bytes[i] != 0 && (i == 0 || bytes[i - 1] == 0) ? 1 : 0;
    }
    ASSERT_GT(runs, WrittenRanges::kMaxOverlaps);
    // From an odd address, to one short of the end.
    const std::int64_t first = 3;
    const std::int64_t last = kSize - 2;
    std::uint64_t inside = 0;
    for (std::int64_t i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A run that began before the filled part counts from first on, whatever the byte before
        // it holds.
        inside += bytes[at] != 0 && (i == first || bytes[at - 1] == 0) ? 1 : 0;
    }
    StoreBlock(state, first, last, 0);
    EXPECT_EQ(state.Written.Overlaps().size(), WrittenRanges::kMaxOverlaps);
    EXPECT_EQ(state.Written.OverlapCount(), inside);
}

TEST_F(WrittenRangesTest, OperationsMarkByName) {
    state.Written.MarkWritten(0x10, 0x11, "Checksum");
    // The two calls join into one range, so the same name must give the same source; touching
    // ranges of different sources stay apart.
    state.Written.MarkWritten(0x12, 0x13, "Checksum");
    EXPECT_EQ(Describe(state.Written), "10-13:Checksum ");
    EXPECT_TRUE(state.Written.IsWritten(0x13));
    EXPECT_FALSE(state.Written.IsWritten(0x14));
}

} // namespace
} // namespace quillon
