// What --map prints, what --fill-gaps sets, and the warnings of a load that
// writes over bytes written before.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/LoaderFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

class BatchMapTest : public ::testing::Test {
  protected:
    BatchRun Run(const std::vector<std::string>& args) { return RunBatchArgs(dir, args); }
    TempDir dir;
};

TEST_F(BatchMapTest, MapPrintsWrittenRangesMergedWhereTheyTouch) {
    // Two records apart, then a fill that touches the second and wraps.
    dir.write("a.hex", IntelHexLine(0, 0x1000, "0102") + "\n" + IntelHexLine(0, 0x2000, "03") +
                           "\n:00000001FF\n");
    const BatchRun run = Run({"--map", "--load", "@a.hex", "--map", "--fill", "2001-2003", "00",
                              "--fill", "7FFFF-0", "00", "--map"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out, // nothing before the load
              "00001000-00001001\n00002000-00002000\n"
              "00000000-00000000\n00001000-00001001\n00002000-00002003\n0007FFFF-0007FFFF\n");
    EXPECT_EQ(run.err, "quillon-batch: warning: fill wraps around the end of the image\n");
}

TEST_F(BatchMapTest, FillGapsSetsOnlyUnwrittenBytesAndWraps) {
    dir.write("a.hex", IntelHexLine(0, 0x0002, "1122") + "\n" + IntelHexLine(0, 0xFFFE, "33") +
                           "\n:00000001FF\n");
    const BatchRun run = Run({"--image", "0-FFFF", "--load", "@a.hex", "--fill-gaps", "FFFC-5", "0",
                              "--map", "--dump", "FFF8", "--dump", "0"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 36 + 27 + 43), "00000000-00000005\n0000FFFC-0000FFFF\n"
                                               "0000FFF8  FFFFFFFF00003300\n"
                                               "00000000  000011220000FFFFFFFFFFFFFFFFFFFF\n");
}

// --clear cuts the ranges back and sets FF; unlike --fill it refuses a
// first address above the last.
TEST_F(BatchMapTest, ClearSetsTheRangeBackToUnwrittenAndRefusesAReversedRange) {
    dir.write("a.hex", IntelHexLine(0, 0x100, "0102030405060708") + "\n:00000001FF\n");
    const BatchRun run =
        Run({"--image", "0-FFF", "--load", "@a.hex", "--clear", "102-105", "--map", "--dump", "100",
             "--fill-gaps", "0-FFF", "00", "--clear", "0-FFF", "--map"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 36 + 43), "00000100-00000101\n00000106-00000107\n"
                                          "00000100  0102FFFFFFFF0708FFFFFFFFFFFFFFFF\n");
    EXPECT_TRUE(run.out.ends_with("FFFFFFFFFFFFFFFF\n")) << run.out; // the last --map: nothing

    const BatchRun reversed = Run({"--image", "0-FFF", "--clear", "105-102"});
    EXPECT_EQ(reversed.status, batch::kExitStepFailed);
    EXPECT_EQ(reversed.err, "quillon-batch: Address Error! (first 00000105 is above last "
                            "00000102) (step 1, --clear)\n");
    const BatchRun outside = Run({"--image", "0-FFF", "--clear", "F00-1000"});
    EXPECT_EQ(outside.status, batch::kExitStepFailed);
    EXPECT_NE(outside.err.find("(step 1, --clear)"), std::string::npos) << outside.err;
}

TEST_F(BatchMapTest, OverlapWarningsNameBothSourcesAndLeaveTheStatus) {
    dir.write("a.hex", IntelHexLine(0, 0x100, "01020304") + "\n:00000001FF\n");
    // Line 1 writes the same bytes again (no overlap), line 2 other ones;
    // line 3 writes over a fill, which is padding: no overlap either.
    dir.write("b.hex", IntelHexLine(0, 0x100, "0102") + "\n" + IntelHexLine(0, 0x102, "0904") +
                           "\n" + IntelHexLine(0, 0x200, "07") + "\n:00000001FF\n");
    const BatchRun run = Run({"--load", "@a.hex", "--fill", "200-2FF", "0", "--load", "@b.hex"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    const std::string a = dir.file("a.hex");
    const std::string b = dir.file("b.hex");
    EXPECT_EQ(run.err, "quillon-batch: warning: " + b + ":2: 00000102-00000102 written before by " +
                           a + ":1\n");
}

TEST_F(BatchMapTest, OverlapWarningsGiveTheLinesThatWroteTheChangedBytes) {
    dir.write("a.hex", IntelHexLine(0, 0x100, "00000000") + "\n" +
                           IntelHexLine(0, 0x104, "00000000") + "\n" +
                           IntelHexLine(0, 0x108, "00000000") + "\n:00000001FF\n");
    // Lines 1 and 2 change the two bytes around the records' edge, line 3
    // the first and the last of its record, not the two between.
    dir.write("b.hex", IntelHexLine(0, 0x100, "000000FF") + "\n" +
                           IntelHexLine(0, 0x104, "FF000000") + "\n" +
                           IntelHexLine(0, 0x108, "11000022") + "\n:00000001FF\n");
    const BatchRun run = Run({"--load", "@a.hex", "--load", "@b.hex"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    const std::string a = dir.file("a.hex");
    const std::string b = dir.file("b.hex");
    EXPECT_EQ(run.err, "quillon-batch: warning: " + b +
                           ":1-2: 00000103-00000104 written before by " + a + ":1-2\n" +
                           "quillon-batch: warning: " + b +
                           ":3: 00000108-00000108 written before by " + a + ":3\n" +
                           "quillon-batch: warning: " + b +
                           ":3: 0000010B-0000010B written before by " + a + ":3\n");
}

TEST_F(BatchMapTest, FillsAndStoredChecksumsThatChangeWrittenBytesWarnAsLoadsDo) {
    dir.write("a.hex", IntelHexLine(0, 0x100, "00112233") + "\n" +
                           IntelHexLine(0, 0x104, "44556677") + "\n:00000001FF\n");
    // The fill changes 102-104 of the file's one range, not the 55 at 105;
    // the stored CRC (FEA8A821, little-endian) changes 106-107 and lands on
    // nothing at 108-109; the last fill changes a stored byte.
    const BatchRun run =
        Run({"--load", "@a.hex", "--fill", "102-105", "55", "--checksum", "0-FF", "--algorithm",
             "CRC-32", "--store", "106", "--endian", "LE", "--fill", "108-108", "FF"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    ASSERT_EQ(run.out, "00000000-000000FF CRC-32/ISO-HDLC FEA8A821\n");
    const std::string a = dir.file("a.hex");
    EXPECT_EQ(run.err,
              "quillon-batch: warning: fill: 00000102-00000104 written before by " + a + ":1-2\n" +
                  "quillon-batch: warning: checksum: 00000106-00000107 written before by " + a +
                  ":2\n" +
                  "quillon-batch: warning: fill: 00000108-00000108 written before by checksum\n");
}

// Padding first, the checksum stored into it: the common recipe passes
// --strict. A load and a fill over padding are quiet as well.
TEST_F(BatchMapTest, WritesOverPaddingDoNotWarn) {
    dir.write("a.hex", IntelHexLine(0, 0x10, "0102") + "\n:00000001FF\n");
    const BatchRun run =
        Run({"--strict",    "--fill", "0-F",     "AA",        "--fill-gaps", "0-7FFF",     "00",
             "--load",      "@a.hex", "--fill",  "7000-70FF", "55",          "--checksum", "0-7FFB",
             "--algorithm", "CRC-32", "--store", "7FFC",      "--endian",    "LE"});
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchMapTest, ALaterLoadWarnsOfItsOwnOverlapsAfterManyKept) {
    // b changes every other byte that a wrote: more overlaps than one load
    // keeps. c's one is still told.
    constexpr std::size_t kChanged = 105000;
    std::string every(2 * kChanged, '\0');
    for (std::size_t i = 0; i < kChanged; ++i) {
        every[2 * i] = '\x01';
    }
    dir.write("a.bin", std::string(2 * kChanged, '\0'));
    dir.write("b.bin", every);
    dir.write("c.hex", IntelHexLine(0, 0x10, "55") + "\n:00000001FF\n");
    const BatchRun run = Run({"--load", "@a.bin", "--load", "@b.bin", "--load", "@c.hex"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_NE(run.err.find("quillon-batch: warning: " + std::to_string(kChanged - 20) +
                           " more overlaps not shown\n"),
              std::string::npos);
    EXPECT_EQ(run.err.substr(run.err.rfind("quillon-batch:", run.err.size() - 2)),
              "quillon-batch: warning: " + dir.file("c.hex") +
                  ":1: 00000010-00000010 written before by " + dir.file("b.bin") + "\n");
}

TEST_F(BatchMapTest, AtMostTwentyWarningsThenTheNumberLeftOut) {
    // 25 records, each over an earlier one of its own file at every other
    // address: 25 overlaps that do not follow on one another.
    std::string text;
    for (unsigned i = 0; i < 25; ++i) {
        text += IntelHexLine(0, 0x1000 + 4 * i, "00") + "\n";
    }
    for (unsigned i = 0; i < 25; ++i) {
        text += IntelHexLine(0, 0x1000 + 4 * i, "01") + "\n";
    }
    dir.write("c.hex", text + ":00000001FF\n");
    const BatchRun run = Run({"--load", "@c.hex", "--map"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < run.err.size();) {
        const std::size_t e = run.err.find('\n', p);
        lines.push_back(run.err.substr(p, e - p));
        p = e + 1;
    }
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "quillon-batch: warning: " + dir.file("c.hex") +
                            ":26: 00001000-00001000 written before by " + dir.file("c.hex") + ":1");
    EXPECT_EQ(lines[20], "quillon-batch: warning: 5 more overlaps not shown");
}

TEST(BatchMapCorpus, TwoBootloaderBuildsCollide) {
    const std::filesystem::path corpus = std::filesystem::path(QUILLON_SHARED_DIR) / "corpus";
    const std::string older = (corpus / "stk500boot_v2_mega2560.hex").string();
    const std::string newer = (corpus / "Mega2560-prod-firmware-2011-06-29.hex").string();
    if (!std::filesystem::exists(older) || !std::filesystem::exists(newer)) {
        GTEST_SKIP() << "corpus not found";
    }
    TempDir dir;
    const BatchRun run = RunBatchArgs(dir, {"--load", older, "--load", newer, "--map"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // srec_info: 3E000-3FD1D and 3E000-3FFD9.
    EXPECT_EQ(run.out, "0003E000-0003FFD9\n");
    // The bytes that changed, each run with the lines of both files.
    EXPECT_EQ(run.firstErrLine(), "quillon-batch: warning: " + newer +
                                      ":2: 0003E002-0003E003 written before by " + older + ":2");

    EXPECT_NE(run.err.find(" more overlaps not shown\n"), std::string::npos);
}

} // namespace
} // namespace quillon::test
