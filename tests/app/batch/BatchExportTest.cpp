// --export at work, its usage errors, and the warnings --save gives for HEX
// files that readers take differently.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Checks what --export writes, what it refuses, and which HEX records make --save warn. Each test
// runs the tool in its own temporary directory and compares the messages, the exit status and the
// files left there. Wrong arguments end with kExitUsage before any step runs, while a request that
// cannot be carried out ends with kExitStepFailed at its step. The warning rows expect a line
// number in the saved file and a run that still succeeds. The first test pins a range across 1 MiB
// byte for byte, where both base records must be of type 04.
TEST(BatchExport, TheRangeAcrossOneMebibyteGivesOneKindOfBaseRecord) {
    TempDir dir;
    // The filled range is 32 bytes, 16 on each side of 100000, so each side gives one full data
    // record under its own base.
    const BatchRun run = RunBatchArgs(dir, {"--image", "F0000-10FFFF", "--fill", "FFFF0-10000F",
                                            "5A", "--export", "@q.hex", "--range", "FFFF0-10000F"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // The first base, 000F, could also be given by an 02 record, but then an 04 record would have
    // to follow it. Checksums make each record's bytes sum to 0 modulo 256: 02+00+00+04+00+0F is
    // 15, hence EB. Lines end in CRLF when --eol is not given.
    EXPECT_EQ(ReadFileBytes(dir.file("q.hex")), ":02000004000FEB\r\n"
                                                ":10FFF0005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A61\r\n"
                                                ":020000040010EA\r\n"
                                                ":100000005A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A50\r\n"
                                                ":00000001FF\r\n");
    EXPECT_EQ(run.out, dir.file("q.hex") + " 000FFFF0-0010000F\n");
    EXPECT_EQ(run.err, "");
}

TEST(BatchExport, TheRangeDefaultsToTheWrittenSpanAndEachFileIsNamed) {
    TempDir dir;
    // Two lanes of one byte each take alternate bytes, so an address becomes its distance from 100
    // halved, counted from --to 0. The second run at 200 lands at (200-100)/2 = 80 in hex, and its
    // four bytes give two to each lane.
    const BatchRun run =
        RunBatchArgs(dir, {"--fill", "100-107", "11", "--fill", "200-203", "22", "--export",
                           "@rom.bin", "--written-only", "--lanes", "2", "--to", "0", "--verify"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // One file for each lane and written run, named by lane and start address. All files of lane 0
    // come before those of lane 1, and each is verified right after it is named.
    EXPECT_EQ(run.out, dir.file("rom-0-00000000.bin") + " 00000000-00000003\n" +
                           dir.file("rom-0-00000000.bin") + ": verified 4 bytes\n" +
                           dir.file("rom-0-00000080.bin") + " 00000080-00000081\n" +
                           dir.file("rom-0-00000080.bin") + ": verified 2 bytes\n" +
                           dir.file("rom-1-00000000.bin") + " 00000000-00000003\n" +
                           dir.file("rom-1-00000000.bin") + ": verified 4 bytes\n" +
                           dir.file("rom-1-00000080.bin") + " 00000080-00000081\n" +
                           dir.file("rom-1-00000080.bin") + ": verified 2 bytes\n");
    EXPECT_EQ(ReadFileBytes(dir.file("rom-1-00000080.bin")), "\x22\x22");

    // Without --written-only the span runs from the first to the last written byte.
    const BatchRun s =
        RunBatchArgs(dir, {"--fill", "100-100", "00", "--fill", "10000-10000", "00", "--export",
                           "@span.s", "--eol", "lf", "--srec-type", "auto"});
    ASSERT_EQ(s.status, batch::kExitSuccess) << s.err;
    EXPECT_EQ(s.out, dir.file("span.s") + " 00000100-00010000\n");
    // S2, then the count 14 in hex, which is 3 address bytes, 16 data bytes and a checksum, then
    // the address 000100. The file starts with a data record, with no S0 header before it.
    EXPECT_EQ(ReadFileBytes(dir.file("span.s")).substr(0, 10), "S214000100");
}

TEST(BatchExport, RefusalsFailTheStepAndWriteNothing) {
    TempDir dir;
    // With no written byte there is no span to take as the default range, so the step fails
    // instead of writing an empty file.
    BatchRun run = RunBatchArgs(dir, {"--export", "@a.hex"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_EQ(run.err, "quillon-batch: nothing is written yet: give --range FIRST-LAST (step 1, "
                       "--export)\n");

    // The image is made large enough for the range, so the refusal can come only from the
    // addressing: the range ends at 10FFFF, past what a segment base can reach.
    run = RunBatchArgs(dir, {"--image", "0-1FFFFF", "--export", "@a.hex", "--range", "F0000-10FFFF",
                             "--hex-addressing", "segment"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_NE(run.err.find("segment addressing reaches 00000000-000FFFFF only"), std::string::npos)
        << run.err;

    // S1 records carry 16 address bits, so the range's end at 7FFFF is out of reach although its
    // start would fit.
    run = RunBatchArgs(dir, {"--export", "@a.s", "--range", "0-7FFFF", "--srec-type", "S1"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_NE(run.err.find("S1 records cannot hold the address 0007FFFF"), std::string::npos);

    // 1-10 in hex is 16 bytes, a multiple of four, so it is the start at 1 that does not suit four
    // lanes, not the length.
    run = RunBatchArgs(dir, {"--export", "@a.bin", "--range", "1-10", "--lanes", "4"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_NE(run.err.find("4 lanes of 1-byte groups need"), std::string::npos);

    // A reversed range is well-formed text, so it fails the step rather than counting as a usage
    // error.
    run = RunBatchArgs(dir, {"--export", "@a.hex", "--range", "10-0"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    // All five runs share the directory, so this one check covers each of them.
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// A binary of more than 64 MiB that is almost all padding; --strict makes the
// warning fail the run.
TEST(BatchExport, AMostlyBlankLargeBinaryIsWarnedAbout) {
    TempDir dir;
    // Both ends of a range are included, so 0-4000000 is 67108865 bytes, one more than 64 MiB, and
    // only the byte at 0 is written.
    const std::vector<std::string> args = {"--image",  "0-4000000", "--fill",  "0-0",      "00",
                                           "--export", "@big.bin",  "--range", "0-4000000"};
    BatchRun run = RunBatchArgs(dir, args);
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.err, "quillon-batch: warning: " + dir.file("big.bin") +
                           ": a binary of 67108865 bytes of which only 1 are written (under 1%); "
                           "the written-only choice writes just those\n");
    std::vector<std::string> strict = args;
    strict.insert(strict.begin(), "--strict");
    run = RunBatchArgs(dir, strict);
    EXPECT_EQ(run.status, batch::kExitStepFailed);
}

// args holds what follows --export, so its first entry is the file name. The type is local to this
// file's unnamed namespace and does not clash with another file's type of the same name.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string error;
};

// GoogleTest finds this by argument lookup and prints the row's name on a failure; without it the
// parameter would be shown as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchExportUsage : public ::testing::TestWithParam<UsageCase> {};

// Checked before any step runs: the save before it writes nothing.
TEST_P(BatchExportUsage, IsAUsageError) {
    TempDir dir;
    // A save that would succeed comes first. If the arguments were checked only as each step ran,
    // early.bin would exist when the directory is listed below.
    std::vector<std::string> args = {"--save", "@early.bin", "--export"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const BatchRun run = RunBatchArgs(dir, args);
    EXPECT_EQ(run.status, batch::kExitUsage);
    EXPECT_EQ(run.err, "quillon-batch: " + GetParam().error + "\nTry 'quillon-batch --help'.\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// The rows cover values outside a fixed list, an option without the one it depends on, repeated
// options, and options of another format or step. Two rows use the --option=value form: it is
// accepted for an option that takes a value, so S4 itself is refused, and rejected for the flag
// --verify.
INSTANTIATE_TEST_SUITE_P(
    Rows, BatchExportUsage,
    ::testing::Values(
        UsageCase{"no_format",
                  {"a.dat"},
                  "--export needs --format HEX|S|BIN|UF2|DFU|TI-TXT|C: the name 'a.dat' does not "
                  "end in an extension that says it"},
        UsageCase{"bad_format",
                  {"a.hex", "--format", "ELF"},
                  "--format: 'ELF' is not HEX, S, BIN, UF2, DFU, TI-TXT or C"},
        UsageCase{"bad_addressing",
                  {"a.hex", "--hex-addressing", "flat"},
                  "--hex-addressing: 'flat' is not linear or segment"},
        UsageCase{
            "bad_type", {"a.s", "--srec-type=S4"}, "--srec-type: 'S4' is not auto, S1, S2 or S3"},
        UsageCase{"bad_eol", {"a.s", "--eol", "CR"}, "--eol: 'CR' is not CRLF or LF"},
        UsageCase{"bad_lanes", {"a.bin", "--lanes", "3"}, "--lanes: '3' is not 2, 4 or 8"},
        UsageCase{"bad_lane_width",
                  {"a.bin", "--lanes", "2", "--lane-width", "8"},
                  "--lane-width: '8' is not 1, 2 or 4"},
        UsageCase{
            "lane_width_alone", {"a.bin", "--lane-width", "2"}, "--lane-width needs --lanes 2|4|8"},
        UsageCase{"bad_swap", {"a.bin", "--swap", "16"}, "--swap: '16' is not 2, 4 or 8"},
        UsageCase{"start_not_an_address",
                  {"a.hex", "--start", "12345678X"},
                  "--start: '12345678X' is not ADDRESS, 1 to 8 hex digits"},
        UsageCase{"flag_with_a_value", {"a.hex", "--verify=yes"}, "--verify takes no value"},
        UsageCase{"option_twice",
                  {"a.hex", "--written-only", "--written-only"},
                  "--written-only given twice for one --export"},
        UsageCase{"hex_option_for_s",
                  {"a.s", "--hex-addressing", "linear"},
                  "--hex-addressing does not belong to an S export"},
        UsageCase{
            "s_option_for_hex", {"a.hex", "--count"}, "--count does not belong to a HEX export"},
        UsageCase{"header_for_bin",
                  {"a.bin", "--header", "x"},
                  "--header does not belong to a BIN export"},
        UsageCase{"record_length_for_bin",
                  {"a.bin", "--record-length", "20"},
                  "--record-length does not belong to a BIN export"},
        UsageCase{"option_of_another_step",
                  {"a.hex", "--window", "0-1"},
                  "--window does not belong to --export"}),
    RowName{});

// The warning starts with the line number in the saved file, since the test puts the file name and
// a colon before it. second has a default so that rows with a single warning can leave it out.
struct SaveWarning {
    std::string name;
    std::vector<std::string> args;
    std::string warning;     // after "FILE:", empty for none
    std::string second = {}; // a warning of the other kind after it
};

void PrintTo(const SaveWarning& c, std::ostream* os) {
    *os << c.name;
}

// Starts with a colon so that a row can put the line number in front, as in "4098" +
// kAfterSegment.
const std::string kAfterSegment =
    ": an 04 record after 02 records, which readers take differently: objcopy adds the two "
    "bases, srec_cat and Python's intelhex let the last one stand; --export writes a file they "
    "all read alike";
const std::string kAcrossSegment =
    ": a data record across a 64 KiB boundary after an 02 record, which readers take "
    "differently: srec_cat wraps it inside its segment, objcopy and Python's intelhex read on; "
    "--export writes a file they all read alike";

class BatchSaveWarning : public ::testing::TestWithParam<SaveWarning> {};

// One warning a hazard at most, for its first such record; the file is
// written as ever and the run succeeds.
TEST_P(BatchSaveWarning, NamesTheFirstRecordReadersTakeDifferently) {
    TempDir dir;
    std::vector<std::string> args = GetParam().args;
    // Every row must start with --image and its value. The save goes in behind those two, so that
    // a --range or --record-length later in the row becomes an option of the save.
    args.insert(args.begin() + 2, {"--save", "@out.hex"});
    const BatchRun run = RunBatchArgs(dir, args);
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    std::string expected;
    // An empty text stands for no warning, so a row with both empty expects no error output at
    // all.
    for (const std::string& w : {GetParam().warning, GetParam().second}) {
        if (!w.empty()) {
            expected += "quillon-batch: warning: " + dir.file("out.hex") + ":" + w + "\n";
        }
    }
    EXPECT_EQ(run.err, expected);
    EXPECT_NE(ReadFileBytes(dir.file("out.hex")), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchSaveWarning,
    ::testing::Values(
        // 4096 records in block 0, then 4097 lines for each of blocks 1 to F.
        SaveWarning{"three_mib_whole", {"--image", "0-2FFFFF"}, "65552" + kAfterSegment},
        SaveWarning{"from_block_F_on",
                    {"--image", "0-1FFFFF", "--range", "F0000-10FFFF"},
                    "4098" + kAfterSegment},
        SaveWarning{"record_across_after_02",
                    {"--image", "0-2FFFF", "--range", "1FFF8-2000F"},
                    "2" + kAcrossSegment},
        SaveWarning{"both",
                    {"--image", "0-1FFFFF", "--range", "FFFF8-10FFFF"},
                    "2" + kAcrossSegment,
                    "3" + kAfterSegment},
        SaveWarning{"record_across_at_length_FF",
                    {"--image", "0-2FFFF", "--range", "10000-2FFFF", "--record-length", "FF"},
                    "259" + kAcrossSegment}, // the 02 record and 258 data records
        SaveWarning{"segments_alone", {"--image", "0-7FFFF"}, ""},
        SaveWarning{"linear_alone", {"--image", "0-1FFFFF", "--range", "100000-1FFFFF"}, ""},
        SaveWarning{"across_from_block_0", {"--image", "0-1FFFF", "--range", "FFF8-10007"}, ""},
        SaveWarning{"across_after_04", {"--image", "0-1FFFFF", "--range", "10FFF8-110007"}, ""}),
    RowName{});

TEST(BatchSaveWarning, OtherFormatsAreNotLookedAt) {
    TempDir dir;
    // The same image saved as HEX gives the warning of the first row above, so the silence here
    // comes from the format alone.
    const BatchRun run =
        RunBatchArgs(dir, {"--image", "0-2FFFFF", "--save", "@out.s", "--save", "@out.bin"});
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace quillon::test
