/*
 * Checks --print-command in two ways: the parser is called in-process to see where the option may
 * stand, and the built program is run as a process to see what it prints. The two replay tests
 * share one path: run the steps, cut the printed command out of standard output, hand it to
 * RunPrintedCommand with a save to a second file, and compare both files byte for byte. The saves
 * are compared because they show a lost or misquoted argument that the text of the command might
 * hide. A last test covers a run whose step fails.
 */
#include "app/batch/BatchCommand.h"
#include "support/Process.h"
#include "support/ReplayCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {
namespace {

const std::string kProgram = QUILLON_BATCH_PROGRAM;

// Takes the vector by value so that a test can pass a braced list. The views point at string
// literals, which outlive the parsed result.
batch::ParseResult Parse(std::vector<std::string_view> args) {
    return batch::ParseCommandLine(args);
}

TEST(BatchPrintCommand, StandsBeforeBetweenOrAfterTheSteps) {
    // Only the first row spells out its type: the element type is deduced from it, and a bare
    // inner brace list gives nothing to deduce from.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"--print-command", "--image", "0-FF", "--fill", "0-F", "1"},
          {"--image", "0-FF", "--fill", "0-F", "1", "--print-command", "--map"},
          {"--load", "a.hex", "--window", "0-F", "--print-command"}}) {
        const batch::ParseResult parsed = Parse(args);
        // The rows hold 6, 7 and 5 arguments, so the size in the message tells which one failed.
        ASSERT_EQ(parsed.error, "") << args.size();
        EXPECT_TRUE(parsed.command.printCommand);
        EXPECT_FALSE(parsed.command.steps.empty());
    }
    EXPECT_FALSE(Parse({"--map"}).command.printCommand);
    // The option is not a step, so alone it leaves nothing to run.
    EXPECT_EQ(Parse({"--print-command"}).error, "no step given");
    // It consumes no argument, so the x after it is read as an argument of its own.
    EXPECT_EQ(Parse({"--map", "--print-command", "x"}).error, "unknown argument 'x'");
    EXPECT_EQ(Parse({"--print-command", "--map", "--print-command"}).error,
              "--print-command given twice");
    EXPECT_EQ(Parse({"--map", "--print-command=yes"}).error, "--print-command takes no value");
}

// The printed command of a run, run again by the shell with the same saves,
// writes the same files: names that need quoting, a window, a negative
// offset, a format asked for, a fill around the end, a clear, Fill Gaps and stored
// checksums of both kinds included. Steps that only read the image are not
// in it.
TEST(BatchPrintCommand, ThePrintedCommandMakesTheSameImage) {
    TempDir dir;
    // Both records start at 0010, so the second, 33 44 55, lies over the first, 11 22. With the
    // offset of +1000 they land at 1010-1012, and the later clear of 1010-1011 takes out the first
    // two bytes.
    const std::string hex =
        dir.write("it's a \"boot\" file.hex", ":020010001122BB\r\n:0300100033445521\r\n"
                                              ":00000001FF\r\n");
    const std::string bin = dir.write("$app.bin", std::string("\x01\x02\x03\x04\x05", 5));
    // S-records, loaded as the raw bytes they are because the load says so.
    const std::string srec = dir.write("table.dat", "S10710200A0B0C0D9A\r\nS9030000FC\r\n");
    // The order matters, since later steps work on what earlier ones left. The fill 1FF0-100F
    // covers 1FF0-1FFF and then 1000-100F, 32 bytes. Both checksums sum 1000-1EFF and are stored
    // from 1F00 up, so storing the first does not change what the second sums.
    const std::vector<std::vector<std::string>> steps = {
        {"--image", "1000-1FFF"},
        {"--load", hex, "--offset", "+1000"},
        {"--sum", "1000-1FFF"},
        {"--load", bin, "--window", "1800-1803", "--offset", "-800"},
        {"--load", srec, "--window", "1C00-1CFF", "--as", "bin", "--offset=0x0"},
        {"--fill", "1FF0-100F", "A5"},
        {"--map"},
        {"--clear", "1010-1011"},
        {"--fill-gaps", "1000-1FFF", "00"},
        {"--checksum", "1000-1EFF", "--algorithm", "crc-32/stm32", "--store", "1F00", "--endian",
         "LE"},
        {"--checksum", "1000-1EFF", "--algorithm", "CUSTOM",  "--width",  "12",       "--poly",
         "80F",        "--init",    "0",           "--refin", "YES",      "--refout", "NO",
         "--xorout",   "ABC",       "--store",     "1F10",    "--endian", "BE"},
        {"--save", dir.file("first.hex"), "--format", "HEX"},
        {"--print-command"},
    };
    std::vector<std::string> first = {kProgram};
    for (const std::vector<std::string>& step : steps) {
        first.insert(first.end(), step.begin(), step.end());
    }
    const ProcessResult run = RunProcess(first);
    ASSERT_EQ(run.status, 0) << run.err;

    // The lines of the sum, map and other steps come first on standard output, so the command is
    // taken from its own first words to the end.
    const std::size_t at = run.out.find("quillon-batch --image");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string command = run.out.substr(at);
    // A --save left in the command would make the replay write first.hex again, the very file it
    // is compared with.
    EXPECT_EQ(command.find("--sum"), std::string::npos);
    EXPECT_EQ(command.find("--map"), std::string::npos);
    EXPECT_EQ(command.find("--save"), std::string::npos);
    // The window comes out with eight digits and bin as BIN, and the offset of zero is left out:
    // the line ends right after the format.
    EXPECT_NE(command.find("table.dat --window 00001C00-00001CFF --as BIN \\\n"), std::string::npos)
        << command;
    EXPECT_TRUE(command.ends_with("--endian BE\n")) << command;

    const ProcessResult again =
        RunPrintedCommand(kProgram, command, {"--save", dir.file("again.hex"), "--format", "HEX"});
    ASSERT_EQ(again.status, 0) << command << again.err;
    const std::string saved = ReadFileBytes(dir.file("first.hex"));
    // Two empty results would compare equal and prove nothing.
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileBytes(dir.file("again.hex")), saved);
}

// The patches and a stored SHA-256, run again by the shell from the
// printed command: texts that need quoting or start with a dash, a number
// in each byte order, a pattern under them.
TEST(BatchPrintCommand, PatchesAndADigestReplayByteForByte) {
    TempDir dir;
    const std::string hex = dir.write("app.hex", ":020010001122BB\r\n:00000001FF\r\n");
    // The pattern goes first because it covers the whole image and would overwrite the other
    // steps. The digest's 32 bytes fill 0800FFE0-0800FFFF, just past the summed range, which takes
    // in both numbers at 0800FFC0 and 0800FFC4. The second --put-string writes the six characters
    // --help as text, so the replay must not read them as the option.
    const ProcessResult run = RunProcess({kProgram,
                                          "--image",
                                          "08000000-0800FFFF",
                                          "--fill-pattern",
                                          "08000000-0800FFFF",
                                          "DE AD BE EF",
                                          "--load",
                                          hex,
                                          "--offset",
                                          "8000000",
                                          "--put",
                                          "08000100",
                                          "00 1a ff",
                                          "--put-number",
                                          "0800FFC0",
                                          "0x1234",
                                          "--width",
                                          "4",
                                          "--put-number",
                                          "0800FFC4",
                                          "ABCD",
                                          "--width",
                                          "2",
                                          "--endian",
                                          "be",
                                          "--put-string",
                                          "08000200",
                                          "it's \"v1.0\" $HOME",
                                          "--nul",
                                          "--put-string",
                                          "08000300",
                                          "--help",
                                          "--checksum",
                                          "08000000-0800FFDF",
                                          "--algorithm",
                                          "SHA-256",
                                          "--store",
                                          "0800FFE0",
                                          "--save",
                                          dir.file("first.hex"),
                                          "--print-command"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t at = run.out.find("quillon-batch --image");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string command = run.out.substr(at);
    // The byte order typed as be is printed as BE, and the width stays with its number.
    EXPECT_NE(command.find("--put-number 0800FFC4 ABCD --width 2 --endian BE"), std::string::npos)
        << command;
    // A digest has no byte order, so no --endian follows the store address.
    EXPECT_TRUE(command.ends_with("--algorithm SHA-256 --store 0800FFE0\n")) << command;

    // If the shell expanded $HOME or dropped a quote from the text at 08000200, the two files
    // would differ.
    const ProcessResult again =
        RunPrintedCommand(kProgram, command, {"--save", dir.file("again.hex"), "--format", "HEX"});
    ASSERT_EQ(again.status, 0) << command << again.err;
    const std::string saved = ReadFileBytes(dir.file("first.hex"));
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileBytes(dir.file("again.hex")), saved);
}

// The arguments parse, so the status is 1 for a failed step and not 2 for a usage error. The fill
// before the failing load succeeds, yet not even a command holding that step alone is printed.
TEST(BatchPrintCommand, NothingIsPrintedWhenAStepFails) {
    const ProcessResult run = RunProcess(
        {kProgram, "--fill", "0-F", "00", "--load", "/nonexistent/x.hex", "--print-command"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace quillon::test
