// The patch steps of quillon-batch: what they write, the values as every
// option takes them, their refusals as failed steps, their overlaps.
#include "app/batch/BatchTestSupport.h"
#include "support/LoaderFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

std::string DumpLine(const std::string& out, const std::string& address) {
    const std::size_t at = out.find(address + "  ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

TEST(BatchPatch, TheExamplePrintsWhatItShows) {
    TempDir dir;
    const BatchRun run =
        RunBatchArgs(dir, {"--image", "08000000-0800FFFF", "--put-number", "0800FFF0", "1234",
                           "--width", "4", "--dump", "0800FFF0"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output: the row is the image's last, so the dump stops there.
    EXPECT_EQ(run.out, "0800FFF0  34120000FFFFFFFFFFFFFFFFFFFFFFFF\n");
    EXPECT_EQ(run.err, "");
}

// Every step once, with 0x, = and letter case as every option takes them,
// at the image's first and last bytes.
TEST(BatchPatch, EveryStepWritesItsBytes) {
    TempDir dir;
    const BatchRun run = RunBatchArgs(dir, {"--image",
                                            "0-3F",
                                            "--fill-pattern",
                                            "0x0-2F",
                                            "de ad be ef 01",
                                            "--put",
                                            "0",
                                            "0A0b",
                                            "--put-number=0x10",
                                            "0xFEDCBA9876543210",
                                            "--width=8",
                                            "--endian=be",
                                            "--put-number",
                                            "18",
                                            "abcd",
                                            "--width",
                                            "2",
                                            "--put-string",
                                            "20",
                                            "SN-\xC2\xB5",
                                            "--nul",
                                            "--put-string",
                                            "3E",
                                            "-v",
                                            "--dump",
                                            "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(DumpLine(run.out, "00000000"), "00000000  0A0BBEEF01DEADBEEF01DEADBEEF01DE");
    EXPECT_EQ(DumpLine(run.out, "00000010"), "00000010  FEDCBA9876543210CDABADBEEF01DEAD");
    EXPECT_EQ(DumpLine(run.out, "00000020"), "00000020  534E2DC2B500EF01DEADBEEF01DEADBE");
    EXPECT_EQ(DumpLine(run.out, "00000030"), "00000030  FFFFFFFFFFFFFFFFFFFFFFFFFFFF2D76");
}

struct StepFailure {
    std::string name;
    std::vector<std::string> args;
    std::string error;
};

void PrintTo(const StepFailure& c, std::ostream* os) {
    *os << c.name;
}

class BatchPatchRefused : public ::testing::TestWithParam<StepFailure> {};

// Refused whole: status 1, the reason in brackets, and the image as it was
// (the map after a fill shows nothing else written; the failed step ran no
// further step).
TEST_P(BatchPatchRefused, FailsTheStepWithItsReason) {
    TempDir dir;
    std::vector<std::string> args = {"--image", "08000000-0801FFFF"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.emplace_back("--map");
    const BatchRun run = RunBatchArgs(dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quillon-batch: " + GetParam().error + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchPatchRefused,
    testing::Values(
        StepFailure{"number_past_end",
                    {"--put-number", "0801FFFE", "1", "--width", "4"},
                    "Address Error! (4 bytes at 0801FFFE-08020001 run past the image's end "
                    "0801FFFF) (step 1, --put-number)"},
        StepFailure{"bytes_below",
                    {"--put", "7FFFFFF", "00"},
                    "Address Error! (07FFFFFF is outside the image 08000000-0801FFFF) (step 1, "
                    "--put)"},
        StepFailure{"string_nul_past_end",
                    {"--put-string", "0801FFFE", "ab", "--nul"},
                    "Address Error! (3 bytes at 0801FFFE-08020000 run past the image's end "
                    "0801FFFF) (step 1, --put-string)"},
        StepFailure{"pattern_descending",
                    {"--fill-pattern", "08000010-0800000F", "00"},
                    "Address Error! (first 08000010 is above last 0800000F) (step 1, "
                    "--fill-pattern)"},
        StepFailure{"pattern_outside",
                    {"--fill-pattern", "08000000-08020000", "00"},
                    "Last Address Error! (08020000 is above the image 08000000-0801FFFF) (step 1, "
                    "--fill-pattern)"}),
    [](const auto& row) { return row.param.name; });

// A put over a file's bytes warns as a fill does, and only where it changes
// them; over padding (a fill, a pattern) it is no overlap, so --strict
// passes; a pattern over a file's bytes is one, named "pattern".
TEST(BatchPatch, OverlapsAsForAFill) {
    TempDir dir;
    dir.write("a.hex", IntelHexLine(0, 0x10, "11223344") + "\n:00000001FF\n");
    const BatchRun put =
        RunBatchArgs(dir, {"--image", "0-FF", "--load", "@a.hex", "--put", "10", "11AABB44"});
    EXPECT_EQ(put.status, 0);
    EXPECT_EQ(put.err, "quillon-batch: warning: put: 00000011-00000012 written before by " +
                           dir.file("a.hex") + ":1\n");

    const BatchRun padding =
        RunBatchArgs(dir, {"--strict", "--image", "0-FF", "--fill-gaps", "0-FF", "00",
                           "--fill-pattern", "0-7F", "DEADBEEF", "--put-string", "0", "v1",
                           "--checksum", "0-DF", "--algorithm", "SHA-256", "--store", "E0"});
    EXPECT_EQ(padding.status, 0) << padding.err;
    EXPECT_EQ(padding.err, "");

    const BatchRun pattern =
        RunBatchArgs(dir, {"--image", "0-FF", "--load", "@a.hex", "--fill-pattern", "0-1F", "11"});
    EXPECT_EQ(pattern.err, "quillon-batch: warning: pattern: 00000011-00000013 written before by " +
                               dir.file("a.hex") + ":1\n");
}

// A digest goes in whole, in its own order, and is printed whole.
TEST(BatchPatch, ADigestIsStoredWithoutAByteOrder) {
    TempDir dir;
    const BatchRun run =
        RunBatchArgs(dir, {"--image", "0-FF", "--put-string", "0", "abc", "--checksum", "0-2",
                           "--algorithm", "sha-256", "--store", "E0", "--dump", "E0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string sha = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "00000000-00000002 SHA-256 " + sha);
    EXPECT_EQ(DumpLine(run.out, "000000E0"), "000000E0  " + sha.substr(0, 32));
    EXPECT_EQ(DumpLine(run.out, "000000F0"), "000000F0  " + sha.substr(32));

    const BatchRun inside = RunBatchArgs(
        dir, {"--image", "0-FF", "--checksum", "0-EF", "--algorithm", "SHA-256", "--store", "E0"});
    EXPECT_EQ(inside.status, 1);
    EXPECT_EQ(inside.err, "quillon-batch: Store Address Error! (32 bytes at 000000E0-000000FF fall "
                          "inside the summed range 00000000-000000EF) (step 1, --checksum)\n");
}

} // namespace
} // namespace quillon::test
