/*
 * Compares small files written to a temporary directory with an image held in the shared state,
 * and checks the result both as figures and as the lines of text a user would read. Load or
 * MarkWritten sets up the image side, the fixture's Compare sends a request through
 * CompareWithFile, and the differences are turned into lines that name the source on both sides.
 * The tests also watch what a compare must leave alone: the image's bytes, its record of written
 * ranges and its failure state. The last test runs the serial, parallel and binary readers in turn
 * by changing shared tuning settings.
 */
#include "compare/FileCompare.h"

#include "compare/CompareText.h"
#include "load/ParallelTextLoad.h"
#include "support/LoaderFixture.h"
#include "support/TuningGuard.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>

namespace quillon {
namespace {

using test::IntelHexLine;

// The 32 hex digits are 16 data bytes, so Record(0x10, '2') puts 0x22 at 10 to 1F. One record is
// one line of the file, which makes the line numbers in the expected texts the positions of the
// records.
std::string Record(unsigned address, char fill) {
    return IntelHexLine(0, address, std::string(32, fill)) + "\n";
}

class FileCompareTest : public test::LoaderFixture {
  protected:
    // Gives one line for each kept difference and the summary last, or the single word "failed"
    // when the compare returns false. The name in the request is b.hex whatever the path, so the
    // tests that read a binary file build their own request.
    std::vector<std::string> Compare(const std::string& path, std::int64_t windowFirst = 0,
                                     std::int64_t windowLast = 0x7FFFF, std::int64_t offset = 0,
                                     std::vector<AddressSpan> ignored = {}) {
        FileCompareRequest request{path,   "b.hex", windowFirst,       windowLast,
                                   offset, {},      std::move(ignored)};
        FileCompare compare;
        if (!CompareWithFile(state, sink, request, compare)) {
            return {"failed"};
        }
        // Both records of written ranges are needed here: the image's gives the source of its
        // bytes, fileWritten that of the file's. Identical sides leave the loop without a line,
        // and the summary stands alone.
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
    // Ten digits, which are five bytes, come before AB, so the changed byte lies at 10 + 5 = 15;
    // ten more bytes of 22 fill the record up to 1F.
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
                                  ": 1 byte differs in 1 range, 16 bytes only in the image, "
                                  "16 bytes only in " +
                                  b}));
    // Neither the bytes nor the written ranges may take anything from the compared file. The four
    // records loaded touch and make one range; the file's record at 100 would add a second.
    EXPECT_EQ(Hex(0, 0x40), before);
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
    // The offset of -1000 brings the record down to 0 to F, where it equals the image. The image's
    // other three records, 10 to 3F, are missing from this file and would be reported if they were
    // not ignored.
    const std::string shifted = dir.write("shifted.hex", Record(0x1000, '1') + eof);
    EXPECT_EQ(Compare(shifted, 0, 0x7FFFF, -0x1000, {{0x10, 0x3F}}),
              std::vector<std::string>{shifted + ": identical"});
}

TEST_F(FileCompareTest, FillsAndBinaryFilesAreNamedWithoutLines) {
    // Marks the addresses without storing bytes, so the image keeps what it held there. With five
    // bytes in the file, 0 to 3 are written on both sides and 4 in the file alone.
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
    // The sum of this record should be FF, as 01 + FF is 00 in a byte; FE makes the reader refuse
    // it.
    const std::string bad = dir.write("bad.hex", ":0100000000FE\n");
    EXPECT_EQ(Compare(bad), std::vector<std::string>{"failed"});
    // The reason for the failure goes to the sink as a single message, while the state that holds
    // the image is not marked as failed.
    EXPECT_EQ(sink.only().kind, MessageKind::SumError);
    EXPECT_FALSE(state.Failed());
}

// A compare's load hears of its progress in every reader and stops when
// asked, without a message; told to go on, it compares as without.
TEST_F(FileCompareTest, TheLoadOfACompareCanBeStoppedInEveryReader) {
    // Held for the whole test, because the loop below changes the settings that
    // ParallelTextSettings() refers to.
    const test::TuningGuard guard;
    std::string hex;
    for (unsigned i = 0; i < 20000; ++i) {
        hex += Record(i * 16, static_cast<char>('0' + i % 10));
    }
    const std::string text = dir.write("big.hex", hex + ":00000001FF\n");
    const std::string bin = dir.write("big.bin", std::string(0x1000, '\x5A'));
    struct Stopping : WorkProgress {
        bool Going(std::int64_t done, std::int64_t total) override {
            told.emplace_back(done, total);
            // The report is stored before the count is tested, so stopAt 1 stops at the first one,
            // and 0 is never met.
            return static_cast<int>(told.size()) != stopAt;
        }
        int stopAt = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> told;
    };
    struct Row {
        const char* name;
        const std::string& path;
        bool parallel;
        std::int64_t total; // what the reader tells as the whole
    };
    // The end record is 11 characters and a line feed, hence the 12 added to the records' length.
    const auto size = static_cast<std::int64_t>(hex.size() + 12);
    for (const Row& row : {Row{"serial", text, false, 0}, Row{"parallel", text, true, size},
                           Row{"binary", bin, false, 0x1000}}) {
        SCOPED_TRACE(row.name);
        // A threshold of 0 sends the text to the parallel reader, and the largest value keeps it
        // with the serial one.
        ParallelTextSettings().threshold =
            row.parallel ? 0 : std::numeric_limits<std::int64_t>::max();
        ParallelTextSettings().minProcessors = 1;
        ParallelTextSettings().batch = 0x10000;
        ParallelTextSettings().chunk = 0x1000;
        FileCompareRequest request;
        request.path = row.path;
        request.name = row.path == bin ? "b.bin" : "b.hex";
        request.windowLast = 0x7FFFF;
        Stopping stop;
        stop.stopAt = 1;
        FileCompare stopped;
        // Being stopped is not a failure: the call still returns true, and the result carries the
        // cancelled flag.
        ASSERT_TRUE(CompareWithFile(state, sink, request, stopped, &stop));
        EXPECT_TRUE(stopped.result.cancelled);
        EXPECT_TRUE(sink.empty());
        ASSERT_EQ(stop.told.size(), 1U);
        EXPECT_EQ(stop.told[0].second, row.total);

        Stopping never;
        FileCompare whole;
        ASSERT_TRUE(CompareWithFile(state, sink, request, whole, &never));
        EXPECT_FALSE(whole.result.cancelled);
        // The same compare without a progress object is the measure for the one that was told to
        // go on.
        FileCompare plain;
        ASSERT_TRUE(CompareWithFile(state, sink, request, plain));
        EXPECT_EQ(whole.result.totals.Ranges(), plain.result.totals.Ranges());
        EXPECT_EQ(whole.result.totals.fileOnlyBytes, plain.result.totals.fileOnlyBytes);
        // Without this, two empty results would also agree.
        EXPECT_GT(plain.result.totals.fileOnlyBytes, 0U);
        // The parallel reader has to report repeatedly: the records' digits alone come to 640,000
        // characters, against a batch of 0x10000.
        EXPECT_GE(never.told.size(), row.parallel ? 3U : 1U);
    }
}

} // namespace
} // namespace quillon
