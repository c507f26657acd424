#include "base/AddressText.h"
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/Golden.h"
#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quillon {
namespace {

class IntelHexWriterTest : public testing::Test, protected test::WriterFixture {
  protected:
    std::string Write() {
        const std::string path = dir.file("out.hex");
        WriteHexFile(state, sink, path);
        EXPECT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());
        EXPECT_EQ(state.ErrorFlag, kErrorNone);
        return test::ReadFileBytes(path);
    }
};

TEST_F(IntelHexWriterTest, SixteenBlankBytesGiveOneRecordAndTheEnd) {
    SetImage(0x00000000, 0x0007FFFF, false);
    SetRange(0x00000000, 0x0000000F);
    EXPECT_EQ(Write(), ":10000000" + std::string(32, 'F') + "00\r\n:00000001FF\r\n");
}

// The first record of a save names the 64 KiB block of its start address:
// a segment record (type 02) up to block 15, a linear one (type 04) from
// block 16 on.
TEST_F(IntelHexWriterTest, FirstBlockRecordFollowsTheStartAddress) {
    SetImage(0x00000000, 0x0010FFFF, false);
    const struct {
        std::int64_t first;
        const char* line;
    } cases[] = {{0x00010000, ":020000021000EC\r\n"},
                 {0x00070000, ":0200000270008C\r\n"},
                 {0x000F0000, ":02000002F0000C\r\n"},
                 {0x00100000, ":020000040010EA\r\n"}};
    for (const auto& c : cases) {
        SetRange(c.first, c.first);
        const std::string text = Write();
        EXPECT_EQ(text.substr(0, 17), c.line) << std::hex << c.first;
        EXPECT_EQ(text.substr(17), ":01000000FF00\r\n:00000001FF\r\n") << std::hex << c.first;
    }
}

using HexGolden = test::GoldenCase;

class IntelHexGoldenTest : public testing::TestWithParam<HexGolden>,
                           protected test::WriterFixture {};

TEST_P(IntelHexGoldenTest, MatchesGolden) {
    const HexGolden& g = GetParam();
    SetImage(g.imageFirst, g.imageLast);
    SetRange(g.first, g.last, g.recordLength);
    const std::string path = dir.file("out.hex");
    WriteHexFile(state, sink, path);
    EXPECT_TRUE(sink.empty());
    test::ExpectGolden(test::ReadFileBytes(path), std::string("writers/hex_") + g.name + ".hex");
}

INSTANTIATE_TEST_SUITE_P(
    Hex, IntelHexGoldenTest,
    testing::Values(HexGolden{"two_full_records", 0x0, 0xFFFF, 0x0000, 0x001F, 0x10},
                    HexGolden{"short_last_record", 0x0, 0xFFFF, 0x0000, 0x0022, 0x10},
                    HexGolden{"one_byte_last_record", 0x0, 0xFFFF, 0x0000, 0x0020, 0x10},
                    HexGolden{"one_byte", 0x0, 0xFFFF, 0x0005, 0x0005, 0x10},
                    // The image's own first address never enters the output.
                    HexGolden{"image_at_10000", 0x10000, 0x1FFFF, 0x10000, 0x1000F, 0x10},
                    HexGolden{"record_across_64k", 0x0, 0x1FFFF, 0xFFF8, 0x1001F, 0x10},
                    HexGolden{"across_1mb", 0xF0000, 0x10FFFF, 0xFFFF0, 0x10000F, 0x10},
                    HexGolden{"longest_records", 0x0, 0x1FFFF, 0xFE01, 0x10300, 0xFF},
                    HexGolden{"top_of_address_space", 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFF00,
                              0xFFFFFFFF, 0x20}),
    test::RowName());

// A record length that does not fit the two-digit count is refused before
// anything is written.
TEST_F(IntelHexWriterTest, RefusesRecordLengthOutsideOneToFF) {
    SetImage(0x0000, 0x0FFF);
    const std::string path = dir.write("out.hex", "old contents");
    for (std::int64_t length : {0, -1, 0x100, 0x10000}) {
        test::RecordingSink refused{&state};
        state.ErrorFlag = kErrorNone;
        SetRange(0x0000, 0x0FFF, length);
        WriteHexFile(state, refused, path);
        EXPECT_EQ(refused.only().kind, MessageKind::HexRecordLength) << length;
        EXPECT_EQ(refused.only().text, "RecordLength Error!");
        EXPECT_EQ(state.ErrorFlag, kErrorSet);
        EXPECT_EQ(test::ReadFileBytes(path), "old contents");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"out.hex"});
    }
}

// With two-byte records every record, address records included, is 17
// characters. From 1E22 on, the second address record comes after 61680
// records, when 16 bytes of the 1 MiB output buffer are left: it must not be
// written into them.
TEST_F(IntelHexWriterTest, AddressRecordAtTheEndOfTheOutputBufferFitsInIt) {
    SetImage(0x00000000, 0x0007FFFF);
    SetRange(0x1E22, 0x31E21, 2);
    const std::string text = Write();
    constexpr std::size_t kRecord = 17;
    ASSERT_GE(text.size(), 61681 * kRecord);
    EXPECT_EQ(text.substr(61680 * kRecord, kRecord), ":020000022000DC\r\n");
    const std::string last = ":02" + HexDigits(0x1E20, 4) + "00" +
                             HexDigits(test::PatternByte(0x31E20), 2) +
                             HexDigits(test::PatternByte(0x31E21), 2);
    EXPECT_EQ(text.substr(text.size() - kRecord - 13, last.size()), last);
    for (std::int64_t a = state.Buffer.First; a <= state.Buffer.Last; ++a) {
        ASSERT_EQ(*state.Buffer.At(a), test::PatternByte(a)) << "the image is untouched";
    }
}

} // namespace
} // namespace quillon
