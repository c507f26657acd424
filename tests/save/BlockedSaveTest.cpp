// HEX and S-record saves are formatted in blocks of records. The file must
// be exactly the text of one pass over the records, whatever the cuts
// between blocks and whichever codec variant runs.
#include "records/SimdLevel.h"
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

struct BlockedCase {
    std::string name;
    bool hex;
    std::int64_t first;
    std::int64_t last;
    std::int64_t recordLength;
};
void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}

class BlockedSave : public WriterFixture, public testing::TestWithParam<BlockedCase> {
  protected:
    void SetUp() override {
        const BlockedCase& c = GetParam();
        state.Buffer = MakeImage(c.first, c.last);
        std::mt19937 random(9);
        for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
            state.Buffer.Bytes[i] = static_cast<std::uint8_t>(random());
        }
        SetRange(c.first, c.last, c.recordLength);
    }
    RecordText Text() const { return GetParam().hex ? HexRecordText(state) : SRecordText(state); }
    std::string Save() {
        const std::string path = dir.file(GetParam().hex ? "out.hex" : "out.s");
        (GetParam().hex ? WriteHexFile : WriteSRecordFile)(state, sink, path);
        EXPECT_TRUE(sink.empty());
        return ReadFileBytes(path);
    }
    // The records formatted with cuts before the given record numbers.
    std::string Formatted(const RecordText& text, std::vector<std::int64_t> cuts) {
        cuts.push_back(text.records);
        std::string out(static_cast<std::size_t>(text.records) * text.maxRecordBytes, '\0');
        char* p = out.data();
        std::int64_t from = 0;
        for (const std::int64_t cut : cuts) {
            p = text.format(from, cut, p);
            from = cut;
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
        return out + (GetParam().hex ? ":00000001FF\r\n" : "S9030000FC\r\n");
    }
};

TEST_P(BlockedSave, FileIsOnePassOverTheRecords) {
    const RecordText text = Text();
    const std::string onePass = Formatted(text, {});
    EXPECT_EQ(Save(), onePass);

    // A cut before any record gives the same text, address records included.
    std::vector<std::int64_t> everyRecord;
    for (std::int64_t r = 1; r < text.records; ++r) {
        everyRecord.push_back(r);
    }
    EXPECT_EQ(Formatted(text, everyRecord), onePass);

    for (const SimdLevel level : {SimdLevel::Sse2, SimdLevel::Plain}) {
        LimitSimdLevel(level);
        EXPECT_EQ(Save(), onePass) << "level " << static_cast<int>(level);
    }
    LimitSimdLevel(SimdLevel::Avx2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlockedSave,
    testing::Values(
        // Each range gives several blocks of text (512 KiB each).
        // The 02 -> 04 switch at 1 MiB and a 64 KiB block record every 4096 records.
        BlockedCase{"hex_across_1MiB", true, 0x00080000, 0x001FFFFF, 0x10},
        // Records that straddle block boundaries, and a short last record.
        BlockedCase{"hex_odd_length", true, 0x0000FF01, 0x002FFFFE, 0xFF},
        BlockedCase{"hex_one_byte_records", true, 0x00000000, 0x0003FFFF, 0x01},
        BlockedCase{"hex_top_of_memory", true, 0xFFF00000, 0xFFFFFFFF, 0x20},
        // S1 -> S2 -> S3 within one save.
        BlockedCase{"s_every_width", false, 0x0000F000, 0x0100FFFE, 0xF0},
        BlockedCase{"s_sixteen", false, 0x00F80000, 0x0107FFFF, 0x10},
        BlockedCase{"s_one_byte_records", false, 0x00000000, 0x0003FFFF, 0x01}),
    RowName{});

} // namespace
} // namespace quillon::test
