/*
 * Loads one file as the image, compares a second file with it through CompareWithFile, and checks
 * the outcome mostly as the text lines built from the result. The image and its written ranges
 * live in the fixture's state, while the compared file is described by a FileCompare of its own,
 * whose fileWritten names the file's side of each line. The image's written ranges must be set up
 * before the compare, because only written addresses count and the image side of a line is named
 * from them.
 */
#include "compare/FileCompare.h"

#include "compare/CompareText.h"
#include "support/LoaderFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace quillon {
namespace {

using test::IntelHexLine;

// The 32 hex digits are 16 data bytes, so Record(0x10, '2') covers 10 to 1F with the byte 22 and
// the next record can follow at 20 without a gap.
std::string Record(unsigned address, char fill) {
    return IntelHexLine(0, address, std::string(32, fill)) + "\n";
}

class FileCompareTest : public test::LoaderFixture {
  protected:
    // Gives one line for each range in the order of the result and the summary last. A compare
    // that fails gives the single line "failed" instead.
    std::vector<std::string> Compare(const std::string& path, std::int64_t windowFirst = 0,
                                     std::int64_t windowLast = 0x7FFFF, std::int64_t offset = 0,
                                     std::vector<AddressSpan> ignored = {}) {
        FileCompareRequest request{path,   "b.hex", windowFirst,       windowLast,
                                   offset, {},      std::move(ignored)};
        FileCompare compare;
        if (!CompareWithFile(state, sink, request, compare)) {
            return {"failed"};
        }
        std::vector<std::string> lines;
        for (const Difference& d : compare.result.ranges) {
            lines.push_back(DifferenceLine(d, state.Written, compare.fileWritten, path));
        }
        lines.push_back(CompareSummary(compare.result.totals, path));
        return lines;
    }
};

// One byte changed, one record dropped, one added; the image is not changed.
TEST_F(FileCompareTest, NamesEachRangeWithTheSourcesOfBothSides) {
    const std::string eof = ":00000001FF\n";
    Load("a.hex",
         Record(0x00, '1') + Record(0x10, '2') + Record(0x20, '3') + Record(0x30, '4') + eof);
    std::string changed = Record(0x10, '2');
    // Five bytes of 22, then AB, then ten more of 22 make a full record again, so the only changed
    // byte is at 10 + 5 = 15.
    changed = IntelHexLine(0, 0x10,
                           "2222222222"
                           "AB" +
                               std::string(20, '2')) +
              "\n";
    const std::string b = dir.write("b.hex", Record(0x00, '1') + changed + Record(0x30, '4') +
                                                 Record(0x100, '5') + eof);
    const std::string before = Hex(0, 0x40);

    const std::string a = state.LoadFilePath;
    EXPECT_EQ(Compare(b), (std::vector<std::string>{
                              "00000015-00000015 differ: image " + a + ":2, " + b + ":2",
                              "00000020-0000002F only in the image: " + a + ":3",
                              "00000100-0000010F only in " + b + ": 4",
                              b +
                                  ": 1 bytes differ in 1 ranges, 16 bytes only in the image, "
                                  "16 bytes only in " +
                                  b}));
    EXPECT_EQ(Hex(0, 0x40), before);
    // The four records of a.hex touch and form one range, 0 to 3F. A second range, at 100, would
    // mean that the compared file had been marked in the image's own ranges.
    EXPECT_EQ(state.Written.Ranges().size(), 1U);

    // The window and offset are those of a load; ignored ranges drop out.
    EXPECT_EQ(Compare(b, 0, 0x3F, 0, {{0x15, 0x15}}),
              (std::vector<std::string>{"00000020-0000002F only in the image: " + a + ":3",
                                        b +
                                            ": 0 bytes differ in 0 ranges, 16 bytes only in the "
                                            "image, 0 bytes only in " +
                                            b}));
    const std::string same = dir.write("same.hex", Record(0x00, '1') + Record(0x10, '2') +
                                                       Record(0x20, '3') + Record(0x30, '4') + eof);
    EXPECT_EQ(Compare(same), std::vector<std::string>{same + ": identical"});
    // With the offset -1000 the record at 1000 lands on 0 and meets the same bytes there. The rest
    // of the image, 10 to 3F, is ignored, or it would be listed as only in the image.
    const std::string shifted = dir.write("shifted.hex", Record(0x1000, '1') + eof);
    EXPECT_EQ(Compare(shifted, 0, 0x7FFFF, -0x1000, {{0x10, 0x3F}}),
              std::vector<std::string>{shifted + ": identical"});
}

// Neither side can name a line number here: a fill has no file and a binary has no lines. Bytes 0
// to 3 are written on both sides and differ, and the fifth byte of the file lies past the fill, so
// it exists in the file only.
TEST_F(FileCompareTest, FillsAndBinaryFilesAreNamedWithoutLines) {
    state.Written.MarkWritten(0, 3, state.Written.AddSource(SourceKind::Fill, "fill"));
    const std::string bin = dir.write("b.bin", "\x01\x02\x03\x04\x05");
    FileCompare compare;
    ASSERT_TRUE(CompareWithFile(state, sink, {bin, "b.bin", 0, 0x7FFFF, 0, {}, {}}, compare));
    ASSERT_EQ(compare.result.ranges.size(), 2U);
    EXPECT_EQ(DifferenceLine(compare.result.ranges[0], state.Written, compare.fileWritten, bin),
              "00000000-00000003 differ: image fill, " + bin);
    EXPECT_EQ(DifferenceLine(compare.result.ranges[1], state.Written, compare.fileWritten, bin),
              "00000004-00000004 only in " + bin);
}

TEST_F(FileCompareTest, AFailedLoadFailsTheCompare) {
    // The bytes before the checksum add up to 01, which calls for FF, so FE is a checksum error.
    const std::string bad = dir.write("bad.hex", ":0100000000FE\n");
    EXPECT_EQ(Compare(bad), std::vector<std::string>{"failed"});
    EXPECT_EQ(sink.only().kind, MessageKind::SumError);
    // The failure belongs to the compare alone: the image's state must not be marked failed by it.
    EXPECT_FALSE(state.Failed());
}

} // namespace
} // namespace quillon
