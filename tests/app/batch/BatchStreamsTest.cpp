// "-" as a file: standard input and output in a pipeline, the program itself.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "base/AddressText.h"
#include "support/LoaderFixture.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

const std::string kProgram = QUILLON_BATCH_PROGRAM;

class BatchStreamsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Two runs of records with a gap, and an address record: enough for
        // every writer to have something to say.
        std::string text;
        for (unsigned a = 0; a < 0x80; a += 0x10) {
            std::string data;
            for (unsigned i = 0; i < 16; ++i) {
                data += HexDigits((a + i * 7) & 0xFF, 2);
            }
            text += IntelHexLine(0, a, data) + "\r\n";
        }
        text += IntelHexLine(4, 0, "0001") + "\r\n" + IntelHexLine(0, 0x20, "C0FFEE") + "\r\n";
        dir.write("a.hex", text + ":00000001FF\r\n");
    }

    // script runs under bash in the test's directory, with $Q the program.
    ProcessResult Sh(const std::string& script) {
        return RunProcess({"/bin/bash", "-c", R"(cd "$1" && Q="$0" && )" + script, kProgram,
                           dir.path().string()});
    }

    TempDir dir;
};

// The same bytes as through files, whichever writer; the status is the
// program's own.
TEST_F(BatchStreamsTest, APipelineGivesTheBytesFilesGive) {
    const std::vector<std::string> writers = {
        "--save - --format BIN --range 0-1002F",
        "--save - --format HEX",
        "--export - --format S",
        "--export - --format HEX --verify",
        "--ysm - --method 16-16SUM",
        "--export - --format DFU",
        "--export - --format UF2 --family RP2040",
        "--export - --format C --symbol image",
    };
    for (const std::string& writer : writers) {
        std::string viaFile = "$Q --image 0-1FFFF --load a.hex ";
        viaFile += writer;
        viaFile.replace(viaFile.find(" - "), 3, " out.file ");
        const ProcessResult files = Sh(viaFile);
        ASSERT_EQ(files.status, 0) << writer << ": " << files.err;
        std::string viaPipe = "cat a.hex | $Q --image 0-1FFFF --load - ";
        viaPipe += writer;
        viaPipe += R"( | cmp - out.file; echo "${PIPESTATUS[1]} ${PIPESTATUS[2]}")";
        const ProcessResult piped = Sh(viaPipe);
        EXPECT_EQ(piped.out, "0 0\n") << writer << ": " << piped.err;
    }

    // A C array written to standard output is named as one of a file without a name.
    const ProcessResult c = Sh("$Q --load a.hex --export - --format C --range 0-0 | head -3");
    EXPECT_EQ(c.out, "#include <stdint.h>\r\n\r\nconst uint8_t image[1] = {\r\n") << c.err;
}

// Standard output holds the file alone; every line for people goes to
// stderr, in the order the steps print them.
TEST_F(BatchStreamsTest, TheLinesGoToStderrAndTheInputIsNamedDash) {
    const ProcessResult r =
        Sh("cat a.hex | $Q --load - --fill 8-8 00 --sum 0-F --export out.s --format S "
           "--export - --format BIN --range 0-F --verify --print-command >out.bin");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFileBytes(dir.file("out.bin")).size(), 16U);
    EXPECT_EQ(r.err, "quillon-batch: warning: fill: 00000008-00000008 written before by -:1\n"
                     "00000000-0000000F 8-8SUM 10 8-16SUM 0310 16-16SUM 51C0\n"
                     "out.s 00000000-00010022\n"
                     "- 00000000-0000000F\n"
                     "-: verified 16 bytes\n"
                     "quillon-batch --image 00000000-0007FFFF \\\n"
                     "    --load - \\\n"
                     "    --fill 00000008-00000008 00\n"
                     "quillon-batch: warning: the command reads standard input (--load -): it "
                     "makes this image again only from the same bytes there\n");

    const ProcessResult damaged =
        Sh("printf ':0100000001FE\\n:0100010002FE\\n' | $Q --load - --map");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "quillon-batch: -:2: SUM Error (expected FC, found FE)\n");

    const ProcessResult compared = Sh("sed 3d a.hex | $Q --load a.hex --compare - --ignore 0-F");
    EXPECT_EQ(compared.status, 3) << compared.err;
    EXPECT_EQ(compared.out, "00000020-0000002F only in the image: a.hex:3\n"
                            "-: 0 bytes differ in 0 ranges, 16 bytes only in the image, 0 bytes "
                            "only in -\n");
}

TEST_F(BatchStreamsTest, AStreamThatCannotBeHadFailsTheStep) {
    // A reader that goes away: status 1 and the message, no SIGPIPE.
    const ProcessResult closed = Sh("$Q --image 0-FFFFFF --save - --format HEX | head -c 1 "
                                    ">/dev/null; echo ${PIPESTATUS[0]}");
    EXPECT_EQ(closed.out, "1\n");
    EXPECT_EQ(closed.err, "quillon-batch: -: File Write Error! (Broken pipe)\n");

    // More input than four times the image and 64 MiB is not read into memory.
    const ProcessResult huge =
        Sh("head -c 67108929 /dev/zero | $Q --image 0-F --load - --as BIN --map");
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.err, "quillon-batch: -: File Read Error! (standard input holds more than "
                        "67108928 bytes, four times the image's size and 64 MiB)\n");

    // A closed standard input is no empty file.
    const ProcessResult closedInput = Sh("$Q --load - --map <&-");
    EXPECT_EQ(closedInput.status, 1);
    EXPECT_EQ(closedInput.err,
              "quillon-batch: -: File Read Error! (standard input: Bad file descriptor)\n");

    // Standard output is one file: two written ranges are two BIN files.
    const ProcessResult ranges =
        Sh("$Q --load a.hex --fill 100-10F 00 --export - --format BIN --written-only");
    EXPECT_EQ(ranges.status, 1);
    EXPECT_EQ(ranges.out, "");
    EXPECT_EQ(ranges.err, "quillon-batch: BIN --written-only writes one file per written range, "
                          "3 here, and standard output takes one (step 3, --export)\n");
}

// The report is the run's answer to a script: one it cannot get fails the run
// as a stream step's output does, whatever the steps did.
TEST_F(BatchStreamsTest, AReportThatCannotBeWrittenFailsTheRun) {
    // Alternate bytes differ: a report far larger than a pipe holds.
    ASSERT_EQ(Sh("$Q --image 0-3FFF --fill-pattern 0-3FFF 00FF --save alt.hex").status, 0);
    const ProcessResult closed = Sh("$Q --json --image 0-3FFF --fill 0-3FFF 00 --compare alt.hex "
                                    "| head -c 1 >/dev/null; echo ${PIPESTATUS[0]}");
    EXPECT_EQ(closed.out, "1\n");
    EXPECT_EQ(closed.err, "quillon-batch: -: File Write Error! (Broken pipe) (--json)\n");

    const ProcessResult full = Sh("$Q --json --map >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "quillon-batch: -: File Write Error! (No space left on device) (--json)\n");
}

// Standard input is read once, standard output takes one file, and a report
// leaves it no room: usage errors before anything runs.
TEST(BatchStreams, TheStreamsAreRefusedWhereTheyCannotServe) {
    const TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--load", "-", "--compare", "-"},
         "--compare -: standard input is read once, and --load - reads it already"},
        {{"--load", "-", "--load", "-"},
         "--load -: standard input is read once, and --load - reads it already"},
        {{"--save", "-", "--format", "BIN", "--export", "-", "--format", "S"},
         "--export -: standard output takes one file, and --save - writes it already"},
        {{"--export", "-", "--format", "HEX", "--ysm", "-", "--method", "8-8SUM"},
         "--ysm -: standard output takes one file, and --export - writes it already"},
        {{"--export", "-", "--format", "BIN", "--lanes", "4"},
         "--export -: --lanes 4 writes 4 files, and standard output takes one"},
        {{"--json", "--ysm", "-", "--method", "8-8SUM"},
         "--json and --ysm - both write standard output: give the file a name"},
        {{"--save", "-"},
         "--save needs --format BIN|HEX|S: the name '-' does not end in an extension that "
         "says it"},
    };
    for (const auto& c : cases) {
        const BatchRun run = RunBatchArgs(dir, c.args);
        EXPECT_EQ(run.status, batch::kExitUsage) << c.error;
        EXPECT_EQ(run.firstErrLine(), "quillon-batch: " + c.error);
    }
}

} // namespace
} // namespace quillon::test
