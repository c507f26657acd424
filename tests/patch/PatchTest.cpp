// The puts and the pattern fill: literal bytes at the image's first and last
// byte and across 64 KiB, the refusals that leave the image untouched, and
// the overlaps they record.
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "sums/ChecksumCatalogue.h"
#include "sums/ChecksumStore.h"
#include "support/RowName.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

constexpr std::int64_t kFirst = 0x08000000;
constexpr std::int64_t kLast = 0x0801FFFF;

using Bytes = std::vector<std::uint8_t>;
using Patch = std::function<std::optional<PatchRefusal>(SharedState&, std::int64_t at)>;

std::optional<PatchRefusal> Number(SharedState& s, std::int64_t at, std::uint64_t value, int width,
                                   ByteOrder order) {
    return PutNumber(s, at, value, width, order);
}

struct PlaceRow {
    std::string name;
    Patch patch;
    Bytes expected;
    std::string source;
    LoggedStep step; // as done at address 0
    friend std::ostream& operator<<(std::ostream& os, const PlaceRow& r) { return os << r.name; }
};

// The row's step as logged when done at address at.
LoggedStep StepAt(LoggedStep step, std::int64_t at, std::int64_t n) {
    std::visit(
        [&](auto& s) {
            if constexpr (requires { s.address; }) {
                s.address = at;
            } else if constexpr (requires { s.pattern; }) {
                s.first = at;
                s.last = at + n - 1;
            }
        },
        step);
    return step;
}

class PatchPlace : public testing::TestWithParam<PlaceRow> {};

// At the first byte, ending at the last, and across 08010000: the bytes
// written, those beside them untouched, the range written by the row's
// source, the step kept.
TEST_P(PatchPlace, WritesItsBytesAtTheEndsAndAcross64KiB) {
    const PlaceRow& row = GetParam();
    const auto n = static_cast<std::int64_t>(row.expected.size());
    for (const std::int64_t at : {kFirst, kLast - n + 1, std::int64_t{0x08010000} - n / 2}) {
        SCOPED_TRACE(at);
        SharedState state;
        ASSERT_TRUE(state.NewImage(kFirst, kLast));
        ASSERT_FALSE(row.patch(state, at));
        EXPECT_EQ(Bytes(state.Buffer.At(at), state.Buffer.At(at) + n), row.expected);
        if (at > kFirst) {
            EXPECT_EQ(*state.Buffer.At(at - 1), 0xFF);
        }
        if (at + n <= kLast) {
            EXPECT_EQ(*state.Buffer.At(at + n), 0xFF);
        }
        const std::vector<WrittenRange>& ranges = state.Written.Ranges();
        ASSERT_EQ(ranges.size(), 1U);
        EXPECT_EQ(ranges[0].first, at);
        EXPECT_EQ(ranges[0].last, at + n - 1);
        EXPECT_EQ(state.Written.Source(ranges[0].source).name, row.source);
        EXPECT_TRUE(state.Written.Overlaps().empty());
        EXPECT_EQ(state.Steps.steps(), std::vector<LoggedStep>{StepAt(row.step, at, n)});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patches, PatchPlace,
    testing::Values(
        PlaceRow{"bytes",
                 [](SharedState& s, std::int64_t at) {
                     return PutBytes(s, at, Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01});
                 },
                 {0xDE, 0xAD, 0xBE, 0xEF, 0x01},
                 "put",
                 LoggedPutBytes{0, {0xDE, 0xAD, 0xBE, 0xEF, 0x01}}},
        PlaceRow{"number_1",
                 [](SharedState& s, std::int64_t at) {
                     return Number(s, at, 0x5A, 1, ByteOrder::LittleEndian);
                 },
                 {0x5A},
                 "put",
                 LoggedPutNumber{0, 0x5A, 1, false}},
        PlaceRow{"number_2_be",
                 [](SharedState& s, std::int64_t at) {
                     return Number(s, at, 0xABCD, 2, ByteOrder::BigEndian);
                 },
                 {0xAB, 0xCD},
                 "put",
                 LoggedPutNumber{0, 0xABCD, 2, true}},
        PlaceRow{"number_4_le",
                 [](SharedState& s, std::int64_t at) {
                     return Number(s, at, 0x1234, 4, ByteOrder::LittleEndian);
                 },
                 {0x34, 0x12, 0x00, 0x00},
                 "put",
                 LoggedPutNumber{0, 0x1234, 4, false}},
        PlaceRow{"number_8_be",
                 [](SharedState& s, std::int64_t at) {
                     return Number(s, at, 0x0102030405060708, 8, ByteOrder::BigEndian);
                 },
                 {1, 2, 3, 4, 5, 6, 7, 8},
                 "put",
                 LoggedPutNumber{0, 0x0102030405060708, 8, true}},
        PlaceRow{"number_8_le_largest",
                 [](SharedState& s, std::int64_t at) {
                     return Number(s, at, 0xFFFFFFFFFFFFFF00, 8, ByteOrder::LittleEndian);
                 },
                 {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                 "put",
                 LoggedPutNumber{0, 0xFFFFFFFFFFFFFF00, 8, false}},
        PlaceRow{
            "string_utf8_nul",
            [](SharedState& s, std::int64_t at) { return PutString(s, at, "SN-\xC2\xB5", true); },
            {'S', 'N', '-', 0xC2, 0xB5, 0x00},
            "put",
            LoggedPutString{0, "SN-\xC2\xB5", true}},
        PlaceRow{"string",
                 [](SharedState& s, std::int64_t at) { return PutString(s, at, "v1", false); },
                 {'v', '1'},
                 "put",
                 LoggedPutString{0, "v1", false}},
        PlaceRow{"empty_string_nul",
                 [](SharedState& s, std::int64_t at) { return PutString(s, at, "", true); },
                 {0x00},
                 "put",
                 LoggedPutString{0, "", true}},
        PlaceRow{"pattern_cut_at_last",
                 [](SharedState& s, std::int64_t at) {
                     return FillPattern(s, at, at + 5, Bytes{0xDE, 0xAD, 0xBE, 0xEF});
                 },
                 {0xDE, 0xAD, 0xBE, 0xEF, 0xDE, 0xAD},
                 "pattern",
                 LoggedPatternFill{0, 0, {0xDE, 0xAD, 0xBE, 0xEF}}},
        PlaceRow{
            "pattern_one_byte",
            [](SharedState& s, std::int64_t at) { return FillPattern(s, at, at, Bytes{0x00}); },
            {0x00},
            "pattern",
            LoggedPatternFill{0, 0, {0x00}}}),
    test::RowName{});

// Whole copies from first on however long the range, a chunk's end included
// (64 KiB is no multiple of 3 or of 64 bytes).
TEST(PatternFill, RepeatsFromFirstOverTheWholeImage) {
    for (const std::size_t length : {std::size_t{3}, kMaxPatternBytes}) {
        SCOPED_TRACE(length);
        Bytes pattern(length);
        for (std::size_t i = 0; i < length; ++i) {
            pattern[i] = static_cast<std::uint8_t>(0x10 + i);
        }
        SharedState state;
        ASSERT_TRUE(state.NewImage(kFirst, kLast));
        ASSERT_FALSE(FillPattern(state, kFirst + 1, kLast - 1, pattern));
        EXPECT_EQ(*state.Buffer.At(kFirst), 0xFF);
        EXPECT_EQ(*state.Buffer.At(kLast), 0xFF);
        std::int64_t wrong = 0;
        for (std::int64_t a = kFirst + 1; a < kLast; ++a) {
            wrong +=
                *state.Buffer.At(a) != pattern[static_cast<std::size_t>(a - kFirst - 1) % length];
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(state.Written.BytesWritten(), kLast - kFirst - 1);
    }
}

struct RefusalRow {
    std::string name;
    Patch patch;
    PatchError error;
    std::string reason;
    friend std::ostream& operator<<(std::ostream& os, const RefusalRow& r) { return os << r.name; }
};

class PatchRefused : public testing::TestWithParam<RefusalRow> {};

TEST_P(PatchRefused, WithItsReasonAndNothingWritten) {
    const RefusalRow& row = GetParam();
    SharedState state;
    ASSERT_TRUE(state.NewImage(kFirst, kLast));
    const std::optional<PatchRefusal> refusal = row.patch(state, 0);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->error, row.error);
    EXPECT_EQ(refusal->reason, row.reason);
    const std::uint8_t* p = state.Buffer.At(kFirst);
    EXPECT_TRUE(std::all_of(p, p + state.Buffer.Size, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(state.Written.BytesWritten(), 0);
    EXPECT_TRUE(state.Steps.steps().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PatchRefused,
    testing::Values(
        RefusalRow{"below_image",
                   [](SharedState& s, std::int64_t) {
                       return PutBytes(s, kFirst - 1, Bytes{1, 2});
                   },
                   PatchError::OutsideImage, "07FFFFFF is outside the image 08000000-0801FFFF"},
        RefusalRow{"above_image",
                   [](SharedState& s, std::int64_t) { return PutString(s, kLast + 1, "a", false); },
                   PatchError::OutsideImage, "08020000 is outside the image 08000000-0801FFFF"},
        RefusalRow{"number_past_end",
                   [](SharedState& s, std::int64_t) {
                       return Number(s, 0x0801FFFE, 1, 4, ByteOrder::LittleEndian);
                   },
                   PatchError::PastImageEnd,
                   "4 bytes at 0801FFFE-08020001 run past the image's end 0801FFFF"},
        RefusalRow{
            "nul_past_end",
            [](SharedState& s, std::int64_t) { return PutString(s, kLast - 2, "abc", true); },
            PatchError::PastImageEnd,
            "4 bytes at 0801FFFD-08020000 run past the image's end 0801FFFF"},
        RefusalRow{"no_bytes",
                   [](SharedState& s, std::int64_t) { return PutBytes(s, kFirst, Bytes{}); },
                   PatchError::NoBytes, "no bytes to write"},
        RefusalRow{"empty_text",
                   [](SharedState& s, std::int64_t) { return PutString(s, kFirst, "", false); },
                   PatchError::NoBytes, "no bytes to write"},
        RefusalRow{"width_3",
                   [](SharedState& s, std::int64_t) {
                       return Number(s, kFirst, 1, 3, ByteOrder::LittleEndian);
                   },
                   PatchError::Width, "a number is 1, 2, 4 or 8 bytes wide, not 3"},
        RefusalRow{"too_large_for_1",
                   [](SharedState& s, std::int64_t) {
                       return Number(s, kFirst, 0x100, 1, ByteOrder::LittleEndian);
                   },
                   PatchError::ValueTooLarge, "100 does not fit in 1 byte (at most FF)"},
        RefusalRow{"too_large_for_4",
                   [](SharedState& s, std::int64_t) {
                       return Number(s, kFirst, 0x100000000, 4, ByteOrder::BigEndian);
                   },
                   PatchError::ValueTooLarge,
                   "100000000 does not fit in 4 bytes (at most FFFFFFFF)"},
        RefusalRow{"pattern_descending",
                   [](SharedState& s, std::int64_t) {
                       return FillPattern(s, kFirst + 0x10, kFirst + 0xF, Bytes{1});
                   },
                   PatchError::RangeOrder, "first 08000010 is above last 0800000F"},
        RefusalRow{"pattern_past_end",
                   [](SharedState& s, std::int64_t) {
                       return FillPattern(s, kFirst, kLast + 1, Bytes{1});
                   },
                   PatchError::OutsideImage, "08020000 is outside the image 08000000-0801FFFF"},
        RefusalRow{"pattern_too_long",
                   [](SharedState& s, std::int64_t) {
                       return FillPattern(s, kFirst, kLast, Bytes(kMaxPatternBytes + 1, 0));
                   },
                   PatchError::PatternLength, "a pattern has 1 to 64 bytes, not 65"},
        RefusalRow{
            "pattern_empty",
            [](SharedState& s, std::int64_t) { return FillPattern(s, kFirst, kLast, Bytes{}); },
            PatchError::NoBytes, "no pattern given"}),
    test::RowName{});

// At the top of the address space the span's end is past FFFFFFFF: it reads
// as the address it is, not wrapped to 00000000.
TEST(PatchRefused, AtTheTopOfTheAddressSpaceTheEndDoesNotWrap) {
    SharedState state;
    ASSERT_TRUE(state.NewImage(0xFFFFFF00, 0xFFFFFFFF));
    const std::optional<PatchRefusal> put =
        PutNumber(state, 0xFFFFFFFF, 0x1234, 2, ByteOrder::LittleEndian);
    ASSERT_TRUE(put);
    EXPECT_EQ(put->reason, "2 bytes at FFFFFFFF-100000000 run past the image's end FFFFFFFF");
    EXPECT_EQ(StoreErrorReason(StoreError::PastImageEnd, state.Buffer, 0xFFFFFFFE,
                               ChecksumWidth(*FindChecksumAlgorithm("CRC-32")), 0xFFFFFF00,
                               0xFFFFFF0F),
              "4 bytes at FFFFFFFE-100000001 run past the image's end FFFFFFFF");
}

TEST(PatchRefused, MessagesAreTheFieldsOwn) {
    EXPECT_STREQ(PatchErrorText(PatchError::PastImageEnd), "Address Error!");
    EXPECT_STREQ(PatchErrorText(PatchError::RangeOrder), "Address Error!");
    EXPECT_STREQ(PatchErrorText(PatchError::ValueTooLarge), "Data Error!");
    EXPECT_STREQ(PatchErrorText(PatchError::Width), "Width Error!");
}

// A put over bytes a file wrote: only the bytes it changes are an overlap,
// named by the put and the file.
TEST(PutOverlaps, OnlyChangedBytesOfWhatWasWrittenBefore) {
    SharedState state;
    ASSERT_TRUE(state.NewImage(0, 0xFFF));
    const SourceId file = state.Written.AddSource(SourceKind::File, "app.hex");
    const Bytes loaded{0x11, 0x22, 0x33, 0x44};
    std::copy(loaded.begin(), loaded.end(), state.Buffer.At(0x100));
    state.Written.MarkWritten(0x100, 0x103, file);

    ASSERT_FALSE(PutBytes(state, 0xFE, Bytes{0x00, 0x00, 0x11, 0xAA, 0xBB, 0x44}));
    ASSERT_EQ(state.Written.Overlaps().size(), 1U);
    const Overlap& o = state.Written.Overlaps()[0];
    EXPECT_EQ(o.first, 0x101);
    EXPECT_EQ(o.last, 0x102);
    EXPECT_EQ(state.Written.Source(o.source).name, "put");
    EXPECT_EQ(o.earlier, file);

    // The same bytes again change nothing: no overlap.
    ASSERT_FALSE(PutNumber(state, 0x101, 0xAABB, 2, ByteOrder::LittleEndian));
    ASSERT_FALSE(PutNumber(state, 0x102, 0xAA, 1, ByteOrder::LittleEndian));
    EXPECT_EQ(state.Written.OverlapCount(), 2U);
}

// A pattern is padding: a put over it is no overlap; the pattern over what a
// file wrote is one, named "pattern".
TEST(PatternOverlaps, PaddingBelowAPutAndAnOverlapOverAFile) {
    SharedState state;
    ASSERT_TRUE(state.NewImage(0, 0xFFF));
    const SourceId file = state.Written.AddSource(SourceKind::File, "app.hex");
    state.Written.MarkWritten(0x10, 0x13, file);
    *state.Buffer.At(0x10) = 0xDE;

    ASSERT_FALSE(FillPattern(state, 0x00, 0x1F, Bytes{0xDE, 0xAD}));
    ASSERT_EQ(state.Written.Overlaps().size(), 1U);
    const Overlap& o = state.Written.Overlaps()[0];
    EXPECT_EQ(o.first, 0x11);
    EXPECT_EQ(o.last, 0x13);
    EXPECT_EQ(state.Written.Source(o.source).name, "pattern");
    EXPECT_EQ(o.earlier, file);

    ASSERT_FALSE(PutString(state, 0x00, "serial", true));
    EXPECT_EQ(state.Written.OverlapCount(), 1U);
}

} // namespace
} // namespace quillon
