/*
 * Checks the text WriteSRecordFile puts on disk, in three ways: exact strings for small saves,
 * golden files around the changes of record type, and a table of record lengths that must be
 * accepted or refused. SetImage and SetRange fill the shared state first, the writer then works
 * from it, and the test looks at the file and the message sink. A record's count byte covers
 * address, data and checksum, so at most FC data bytes fit an S1 record, FB an S2 and FA an S3.
 */
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/Golden.h"
#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

class SRecordWriterTest : public testing::Test, protected test::WriterFixture {
  protected:
    // The checks are EXPECT because ASSERT leaves by a bare return, which does not compile in a
    // function that returns a string.
    std::string Write() {
        const std::string path = dir.file("out.s19");
        WriteSRecordFile(state, sink, path);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());
        EXPECT_EQ(state.ErrorFlag, kErrorNone);
        return test::ReadFileBytes(path);
    }
};

// 20 bytes at record length 16: one full record, one of the 4 left, the end.
TEST_F(SRecordWriterTest, FullRecordThenShortLastRecordThenEnd) {
    SetImage(0x00000000, 0x0007FFFF, false);
    SetRange(0x00000000, 0x00000013, 16);
    // Count 13 is 2 address bytes, 16 data bytes and the checksum. That checksum is the complement
    // of the sum's low byte: 13 + 16 * FF = 1003, and 03 gives FC.
    EXPECT_EQ(Write(), "S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC\r\n"
                       "S1070010FFFFFFFFEC\r\n"
                       "S9030000FC\r\n");
}

TEST_F(SRecordWriterTest, OneByteAtFive) {
    SetImage(0x00000000, 0x0007FFFF, false);
    *state.Buffer.At(5) = 0x00;
    SetRange(0x00000005, 0x00000005, 16);
    // The record starts at the first saved address, with no rounding down to a multiple of 16. Its
    // sum is 04 + 05 + 00 = 09, which gives F6.
    EXPECT_EQ(Write(), "S104000500F6\r\nS9030000FC\r\n");
}

TEST_F(SRecordWriterTest, ClearsErrorFlagWhenItStarts) {
    SetImage(0x0000, 0x00FF);
    SetRange(0x0000, 0x00FF);
    // Stands for a flag left by an earlier failure; neither SetImage nor SetRange touches it, so
    // only the save can clear it.
    state.ErrorFlag = kErrorSet;
    Write();
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
}

using SRecordGolden = test::GoldenCase;

class SRecordGoldenTest : public testing::TestWithParam<SRecordGolden>,
                          protected test::WriterFixture {};

TEST_P(SRecordGoldenTest, MatchesGolden) {
    const SRecordGolden& g = GetParam();
    SetImage(g.imageFirst, g.imageLast);
    SetRange(g.first, g.last, g.recordLength);
    const std::string path = dir.file("out.s19");
    WriteSRecordFile(state, sink, path);
    EXPECT_TRUE(sink.empty());
    // The row's name is part of the golden file's name, so the two must be renamed together.
    test::ExpectGolden(test::ReadFileBytes(path), std::string("writers/srec_") + g.name + ".s19");
}

INSTANTIATE_TEST_SUITE_P(
    SRecord, SRecordGoldenTest,
    testing::Values(SRecordGolden{"exactly_one_record", 0x0, 0xFFFF, 0x0000, 0x000F, 0x10},
                    // The type follows the start address only: one S1 record past FFFF.
                    SRecordGolden{"s1_runs_past_ffff", 0x0, 0x1FFFF, 0xFFF8, 0x10007, 0x10},
                    SRecordGolden{"s1_to_s2", 0x0, 0x1FFFF, 0xFFE0, 0x1001F, 0x10},
                    SRecordGolden{"s2_to_s3", 0xFFFF00, 0x10000FF, 0xFFFFF8, 0x1000003, 0x08},
                    SRecordGolden{"s3_only", 0x1000000, 0x10000FF, 0x1000000, 0x100003F, 0x10},
                    // Counts of exactly FF.
                    SRecordGolden{"longest_s1", 0x0, 0xFFFF, 0x0000, 0x01F7, 0xFC},
                    SRecordGolden{"longest_s3", 0xFFFFFC00, 0xFFFFFFFF, 0xFFFFFC00, 0xFFFFFFFF,
                                  0xFA}),
    test::RowName());

struct LengthCase {
    const char* name;
    std::int64_t first;
    std::int64_t last;
    std::int64_t recordLength;
    bool refused;
};
void PrintTo(const LengthCase& row, std::ostream* os) {
    *os << row.name;
}

class SRecordLengthTest : public testing::TestWithParam<LengthCase>,
                          protected test::WriterFixture {};

// The refusal is decided before anything is written, so the old file stays
// instead of records up to the one that does not fit.
TEST_P(SRecordLengthTest, RefusesExactlyWhenSomeCountExceedsFF) {
    const LengthCase& c = GetParam();
    // The image runs past 1000000 so that rows can reach S2 and S3 addresses.
    SetImage(0x00000000, 0x01000FFF);
    SetRange(c.first, c.last, c.recordLength);
    const std::string path = dir.write("out.s19", "old contents");
    WriteSRecordFile(state, sink, path);
    if (c.refused) {
        EXPECT_EQ(sink.only().kind, MessageKind::RecordLengthError);
        EXPECT_EQ(sink.only().text, "Record Length Error!");
        EXPECT_EQ(state.ErrorFlag, kErrorSet);
        EXPECT_EQ(test::ReadFileBytes(path), "old contents");
    } else {
        EXPECT_TRUE(sink.empty());
        EXPECT_EQ(state.ErrorFlag, kErrorNone);
        const std::string text = test::ReadFileBytes(path);
        // Rows that hold S2 or S3 records must end in S9 as well.
        EXPECT_TRUE(text.ends_with("\r\nS9030000FC\r\n")) << text.substr(0, 80);
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.s19"});
}

// What counts is the bytes a record really holds, not the length asked for. From FF04, FC bytes
// end at FFFF and the S2 record at 10000 holds only 4, so it passes. From FF00, the third record
// starts at 100F8 with a full FC bytes: 3 + FC + 1 = 100, one too many.
INSTANTIATE_TEST_SUITE_P(
    SRecord, SRecordLengthTest,
    testing::Values(LengthCase{"fd_full_s1", 0x0000, 0x00FC, 0xFD, true},
                    LengthCase{"fd_shorter_range", 0x0000, 0x000F, 0xFD, false},
                    LengthCase{"fc_full_s1", 0x0000, 0x01F7, 0xFC, false},
                    LengthCase{"fc_full_s2", 0x10000, 0x101F7, 0xFC, true},
                    LengthCase{"fc_short_last_s2", 0xFF04, 0x10003, 0xFC, false},
                    // Full records that turn S2 after some S1 ones.
                    LengthCase{"fc_turns_s2_later", 0xFF00, 0x10300, 0xFC, true},
                    // Only the last record is S3, and it is short enough.
                    LengthCase{"fb_short_last_s3", 0xFFFF00, 0xFFFF00 + 2 * 0xFB + 9, 0xFB, false},
                    LengthCase{"fb_full_last_s3", 0xFFFF00, 0xFFFF00 + 3 * 0xFB - 1, 0xFB, true},
                    LengthCase{"longer_than_range", 0x0000, 0x000F, 0x10000, false},
                    LengthCase{"zero", 0x0000, 0x000F, 0, true},
                    LengthCase{"negative", 0x0000, 0x000F, -5, true}),
    test::RowName());

} // namespace
} // namespace quillon
