// What --compare prints and the exit status it leaves.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/LoaderFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Gives each test the same two files, which differ in known places. GoogleTest builds a new
// fixture for every test, so the directory and its files are not shared between them.
class BatchCompareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string eof = ":00000001FF\n";
        dir.write("a.hex",
                  Line(0x00, "11") + Line(0x10, "22") + Line(0x20, "33") + Line(0x30, "44") + eof);
        // One byte changed, one record dropped, one added.
        dir.write("b.hex", Line(0x00, "11") +
                               IntelHexLine(0, 0x10, "2222222222AB" + std::string(20, '2')) + "\n" +
                               Line(0x30, "44") + Line(0x100, "55") + eof);
    }
    // Repeats one pair of hex digits sixteen times, so a record fills 16 bytes: 0x20 with "33"
    // covers 20 to 2F.
    static std::string Line(unsigned address, const std::string& pair) {
        std::string data;
        for (int i = 0; i < 16; ++i) {
            data += pair;
        }
        return IntelHexLine(0, address, data) + "\n";
    }
    BatchRun Run(const std::vector<std::string>& args) { return RunBatchArgs(dir, args); }
    TempDir dir;
};

TEST_F(BatchCompareTest, PrintsEachRangeAndTheSummaryAndExitsWithThree) {
    const std::string a = dir.file("a.hex");
    const std::string b = dir.file("b.hex");
    // The steps after a compare still run, and see the image unchanged.
    const BatchRun run = Run({"--load", "@a.hex", "--compare", "@b.hex", "--sum", "0-3F"});
    // The later --sum succeeds, yet the status still reports the difference.
    EXPECT_EQ(run.status, batch::kExitDifferent) << run.err;
    // The sums prove the image kept the bytes of a.hex. Over 0-3F the bytes add up to 16 *
    // (11+22+33+44) = AA0 in hex, shown as A0 and 0AA0; the words to 8 * AAAA = 55550, cut to
    // 5550.
    EXPECT_EQ(run.out, "00000015-00000015 differ: image " + a + ":2, " + b + ":2\n" +
                           "00000020-0000002F only in the image: " + a + ":3\n" +
                           "00000100-0000010F only in " + b + ": 4\n" + b +
                           ": 1 byte differs in 1 range, 16 bytes only in the image, 16 bytes "
                           "only in " +
                           b + "\n" + "00000000-0000003F 8-8SUM A0 8-16SUM 0AA0 16-16SUM 5550\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchCompareTest, StatusFollowsTheComparesAndTheSteps) {
    const std::string a = dir.file("a.hex");
    struct Case {
        std::vector<std::string> args;
        int status;
        // Compared only for rows that succeed; the others leave it empty.
        std::string out;
    };
    // In the second row the window drops the record at 100, and the two ignored ranges hide the AB
    // at 15 and the missing record at 20. The address 80000 is one above the default image's last,
    // 7FFFF, which makes a step fail.
    const std::vector<Case> cases = {
        {{"--load", "@a.hex", "--compare", "@a.hex"}, batch::kExitSuccess, a + ": identical\n"},
        // Only the window's part of the file is loaded; ignored ranges drop out.
        {{"--load", "@a.hex", "--compare", "@b.hex", "--window", "0-3F", "--ignore", "10-1F",
          "--ignore", "20-2F"},
         batch::kExitSuccess,
         dir.file("b.hex") + ": identical\n"},
        {{"--compare", "@b.hex", "--offset", "-100", "--window", "0-FF", "--ignore", "0-FF"},
         batch::kExitSuccess,
         dir.file("b.hex") + ": identical\n"},
        // A step that fails after a difference: 1, and nothing after it runs.
        {{"--compare", "@a.hex", "--sum", "0-80000", "--map"}, batch::kExitStepFailed, ""},
        {{"--compare", "@missing.hex"}, batch::kExitStepFailed, ""},
        {{"--compare", "@a.hex", "--ignore", "0-80000"}, batch::kExitStepFailed, ""},
    };
    for (const Case& c : cases) {
        const BatchRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << run.err;
        if (c.status == batch::kExitSuccess) {
            EXPECT_EQ(run.out, c.out);
        }
    }
    // The range is well formed, so parsing accepts it and the step fails when it runs. The loop
    // above checks just the status; this pins the text.
    EXPECT_EQ(Run({"--compare", "@a.hex", "--ignore", "0-80000"}).firstErrLine(),
              "quillon-batch: Last Address Error! (00080000 is above the image "
              "00000000-0007FFFF) (step 1, --compare)");
}

// A stored checksum and a fill are sources like files.
TEST_F(BatchCompareTest, NamesStoredChecksumsAndFills) {
    const std::string a = dir.file("a.hex");
    // The fill 3E-41 straddles the end of the file's data at 3F: two bytes differ and two exist
    // only in the image. With the four CRC-32 bytes at 100-103 that makes six only in the image.
    const BatchRun run =
        Run({"--load", "@a.hex", "--checksum", "0-3F", "--algorithm", "CRC-32", "--store", "100",
             "--endian", "LE", "--fill", "3E-41", "0", "--compare", "@a.hex"});
    EXPECT_EQ(run.status, batch::kExitDifferent) << run.err;
    // Drops the checksum's own output line, whose value is not the subject here. With no newline,
    // npos + 1 wraps to 0 and the whole output is kept.
    const std::string lines = run.out.substr(run.out.find('\n') + 1);
    EXPECT_EQ(lines, "0000003E-0000003F differ: image fill, " + a + ":4\n" +
                         "00000040-00000041 only in the image: fill\n" +
                         "00000100-00000103 only in the image: checksum\n" + a +
                         ": 2 bytes differ in 1 range, 6 bytes only in the image, 0 bytes "
                         "only in " +
                         a + "\n");
}

TEST_F(BatchCompareTest, UsageErrors) {
    EXPECT_EQ(Run({"--compare"}).firstErrLine(), "quillon-batch: --compare needs FILE");
    EXPECT_EQ(Run({"--load", "@a.hex", "--ignore", "0-1"}).firstErrLine(),
              "quillon-batch: --ignore does not belong to --load");
    // "x" is not a range at all, so it is refused as usage, unlike 0-80000 above.
    EXPECT_EQ(Run({"--compare", "@a.hex", "--ignore", "x"}).status, batch::kExitUsage);
}

} // namespace
} // namespace quillon::test
