// --json: the report fits its schema and says what the text says.
#include "app/batch/BatchCommand.h"
#include "app/batch/BatchOptionTable.h"
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "app/batch/JsonText.h"
#include "support/ContainerFiles.h"
#include "support/LoaderFixture.h"
#include "support/Process.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Holds the --json report to its schema and to what the same command prints as text. A command is
// run both ways, then a Python script checks the report and writes it out again as text, which
// must match the plain run's output. After that, single fields are searched for in the report,
// above all those that the text does not show. The fixture skips its tests when Python cannot
// import jsonschema, while the string escaping test runs without it.
const std::string kPython = "/usr/bin/python3";

// Makes two texts comparable whatever the order of their lines. Repeated lines are kept, so a
// message given once too often still shows.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool HaveJsonSchema() {
    // The static keeps the answer, so Python is started for this question once in a process and
    // not before every test.
    static const bool have = RunProcess({kPython, "-c", "import jsonschema"}).status == 0;
    return have;
}

class BatchJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveJsonSchema()) {
            GTEST_SKIP() << kPython << " cannot import jsonschema (package python3-jsonschema)";
        }
    }

    // The same command with --json.
    BatchRun RunJson(std::vector<std::string> args) {
        // args is a copy, so the caller's list stays as it was and can be used for the text run
        // too.
        args.insert(args.begin(), "--json");
        return RunBatchArgs(dir, args);
    }

    // The report checked against the schema and written again as text.
    ProcessResult AsText(const std::string& report) {
        // Every call overwrites report.json, which lies in the same directory as the test's own
        // files, so no test should use that name.
        const std::string path = dir.write("report.json", report);
        return RunProcess({kPython, QUILLON_BATCH_REPORT_AS_TEXT, QUILLON_BATCH_SCHEMA, path});
    }

    // Runs args with and without --json: the report must fit the schema,
    // give the same status, and every line the text run printed must come
    // out of the report again. Returns the report.
    std::string ExpectSameAsText(const std::vector<std::string>& args) {
        // Both runs work in the same directory, the text run first, and the second writes its
        // output files over those of the first. The arguments must therefore give the same result
        // when run twice.
        const BatchRun text = RunBatchArgs(dir, args);
        const BatchRun json = RunJson(args);
        EXPECT_EQ(json.status, text.status);
        EXPECT_EQ(json.err, text.err);
        const ProcessResult again = AsText(json.out);
        EXPECT_EQ(again.status, 0) << again.err << "\n" << json.out;
        EXPECT_EQ(again.out, text.out);
        // Standard output must match exactly, but messages are compared without regard to order.
        EXPECT_EQ(SortedLines(again.err), SortedLines(text.err));
        // The comma ends the number; without it, status 1 would also match a status that merely
        // begins with 1.
        EXPECT_NE(json.out.find("\"status\":" + std::to_string(text.status) + ","),
                  std::string::npos);
        return json.out;
    }

    TempDir dir;
};

TEST_F(BatchJsonTest, EveryStepKindFitsTheSchemaAndSaysWhatTheTextSays) {
    const std::string eof = ":00000001FF\n";
    // Two records of 16 bytes, 00-0F and 10-1F, which is the 32 that the report gives as loaded.
    dir.write("a.hex", IntelHexLine(0, 0x00, std::string(32, '1')) + "\n" +
                           IntelHexLine(0, 0x10, std::string(32, '2')) + "\n" + eof);
    // Over a.hex at 10 with other bytes (an overlap), and a record beyond
    // the window.
    dir.write("b.hex", IntelHexLine(0, 0x10, std::string(32, '3')) + "\n" +
                           IntelHexLine(0, 0x9000, std::string(32, '4')) + "\n" + eof);
    // One run through every step the tool has: a step added to the table
    // and left out here fails below.
    std::vector<std::string> args;
    // The words are split at blanks, so no argument here can contain one. The figures checked
    // below follow from them: b.hex has 16 bytes at 9000-900F, outside the window 0-7FFF; clearing
    // 108-10B removes 4; a CRC-32 stored at 10 takes 10-13; and a SHA-256 stored at 200 takes 32
    // bytes, 200-21F.
    std::istringstream words(
        "--image 0-FFFF --load @a.hex --load @b.hex --window 0-7FFF --fill 100-10F 5A "
        "--fill-gaps FFF0-F 00 --clear 108-10B --map --sum 0-3F "
        "--checksum 20-FF --algorithm CRC-32 --store 10 --endian LE "
        "--checksum 0-1F --algorithm SHA-256 --store 200 --put 300 0102 "
        "--put-number 304 1234 --width 2 --put-string 308 hi --nul --fill-pattern 310-31F A55A "
        "--dump 0 --save @out.hex "
        "--ysm @out.ysm --method 8-16SUM --export @out.s --written-only --verify "
        "--compare @a.hex --print-command");
    for (std::string word; words >> word;) {
        args.push_back(word);
    }
    // BatchSteps() is the tool's own table, so a new step fails here until the command above uses
    // it.
    for (const batch::StepSpec& step : batch::BatchSteps()) {
        EXPECT_NE(std::find(args.begin(), args.end(), step.name), args.end()) << step.name;
    }
    const std::string report = ExpectSameAsText(args);
    // The figures the text leaves out are there too.
    for (const char* field :
         {R"("step":"--load","file":")", R"("format":"HEX","format_by":"name","loaded":32)",
          R"("outside":{"count":16,"first":"00009000","last":"0000900F"})", R"("new":")",
          R"("overlap_count":1)", R"("filled":)", R"("cleared":4)",
          R"("stored":{"first":"00000010","last":"00000013","endian":"LE"})",
          R"("stored":{"first":"00000200","last":"0000021F"})"}) {
        EXPECT_NE(report.find(field), std::string::npos) << field << "\n" << report;
    }
}

TEST_F(BatchJsonTest, TheContainersFitTheSchema) {
    // The two families lie at different addresses, so neither overwrites the other. The third
    // block is flagged as not main flash and appears only as a count.
    dir.write("both.uf2", Uf2File({{0x100, {1, 2}, 0x2000, 0xE48BFF59},
                                   {0x180, {3, 4}, 0x2000, 0xE48BFF5A},
                                   {0x200, {5}, 0x0001, 0}}));
    // Only alternate 1 is loaded, yet the report must list alternates 0 and 1: the field tells
    // what the file offers, not what was taken.
    dir.write("app.dfu",
              DfuSeFile({{0, std::nullopt, {{0x300, {6}}}}, {1, "Flash", {{0x400, {7}}}}}));
    dir.write("app.txt", "@0500\n08 09\nq\n");
    const std::string report = ExpectSameAsText(
        {"--load",   "@both.uf2", "--as",     "UF2",    "--load",   "@app.dfu", "--as",
         "DFU",      "--alt",     "1",        "--load", "@app.txt", "--as",     "TI-TXT",
         "--export", "@o.uf2",    "--family", "RP2040", "--verify", "--export", "@o.dfu",
         "--export", "@o.txt",    "--format", "TI-TXT", "--export", "@o.c",     "--print-command"});
    for (
        const char* field :
        {R"("format":"UF2","format_by":"as")",
         R"("families":[{"id":"E48BFF59","name":"RP2350_ARM_S"},{"id":"E48BFF5A","name":"RP2350_RISCV"}],"not_main_flash":1)",
         R"("alternates":[0,1],"dfu_prefix":true)", R"("format":"TI-TXT")",
         R"("step":"--export","file":")", R"("format":"C")"}) {
        EXPECT_NE(report.find(field), std::string::npos) << field << "\n" << report;
    }
}

TEST_F(BatchJsonTest, PatchesAndADigestFitTheSchema) {
    dir.write("a.hex", IntelHexLine(0, 0x10, "11223344") + "\n:00000001FF\n");
    // The digest of 0-DF fills E0-FF, the last 32 bytes of the image. The final put has 17 bytes,
    // so from F0 it would end at 100, one past the image, and fails. It is step 7 because --image
    // is not counted as a step.
    const std::string report = ExpectSameAsText({
        "--image",
        "0-FF",
        "--load",
        "@a.hex",
        "--fill-pattern",
        "0-1F",
        "DEADBEEF",
        "--put",
        "10",
        "1122",
        "--put-number",
        "20",
        "1234",
        "--width",
        "2",
        "--put-string",
        "30",
        "SN\"1\"",
        "--nul",
        "--checksum",
        "0-DF",
        "--algorithm",
        "SHA-256",
        "--store",
        "E0",
        "--put",
        "F0",
        "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00",
    });
    // SN"1" is five characters and --nul adds one, so it covers 30-35. The last field needs the
    // R"x( form because its text contains a closing parenthesis followed by a quote, which would
    // end a plain raw string.
    for (
        const char* field :
        {R"("step":"--fill-pattern","pattern":"DEADBEEF")",
         R"("overlap_count":1,"range":{"first":"00000000","last":"0000001F"})",
         R"("new":"pattern")", R"("address":"00000020","value":"1234","width":2,"endian":"LE")",
         R"("text":"SN\"1\"","nul":true)", R"("range":{"first":"00000030","last":"00000035"})",
         R"("stored":{"first":"000000E0","last":"000000FF"})",
         R"x("error":{"text":"Address Error! (17 bytes at 000000F0-00000100 run past the image's end 000000FF) (step 7, --put)")x"}) {
        EXPECT_NE(report.find(field), std::string::npos) << field << "\n" << report;
    }
}

TEST_F(BatchJsonTest, AFailedStepHoldsItsErrorInParts) {
    dir.write("prog.hex", IntelHexLine(0, 0, "0102") + "\n:0100100001EF\n:00000001FF\n");
    const std::string report = ExpectSameAsText({"--load", "@prog.hex", "--sum", "0-F"});
    EXPECT_NE(report.find(R"("message":"SUM Error","file":")" + dir.file("prog.hex") +
                          R"(","line":2,"detail":"expected EE, found EF"})"),
              std::string::npos)
        << report;

    // A field's message with the values that show the fix; a failure
    // before any step is the document's own.
    ExpectSameAsText(
        {"--image", "8000000-800FFFF", "--load", "@prog.hex", "--window", "7000000-800FFFF"});
    // The reversed image range fails before --map is reached, so the list of steps is empty and
    // the error stands beside it.
    const std::string image = ExpectSameAsText({"--image", "10-0", "--map"});
    EXPECT_NE(image.find(R"("steps":[],"error":{"text":")"), std::string::npos) << image;

    // --strict stops after the warning, as the text says.
    ExpectSameAsText({"--strict", "--fill", "F-0", "00", "--map"});
}

// Standard input and the warning of a command that reads it, which comes
// after the last step.
TEST_F(BatchJsonTest, AReportOfStandardInput) {
    dir.write("a.hex", IntelHexLine(0, 0x10, "0102") + "\n:00000001FF\n");
    // A shell is used for the input redirection. $1 is left unquoted on purpose: with an empty
    // string it vanishes, where "$1" would pass an empty argument. exec puts the tool in the
    // shell's place, so the status is the tool's own.
    const auto run = [&](const std::string& json) {
        return RunProcess({"/bin/sh", "-c", R"(exec "$0" $1 --load - --map --print-command <"$2")",
                           QUILLON_BATCH_PROGRAM, json, dir.file("a.hex")});
    };
    const ProcessResult text = run("");
    const ProcessResult report = run("--json");
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.err, text.err);
    // Messages are compared in order here, unlike in ExpectSameAsText, because the place of the
    // warning after the last step is what counts.
    const ProcessResult again = AsText(report.out);
    EXPECT_EQ(again.status, 0) << again.err << "\n" << report.out;
    EXPECT_EQ(again.out, text.out);
    EXPECT_EQ(again.err, text.err);
    EXPECT_NE(report.out.find(R"("file":"-","window")"), std::string::npos) << report.out;
}

// A usage error still gives a document, wherever --json stood; --help and
// --version print their text.
TEST_F(BatchJsonTest, AUsageErrorIsADocumentWithStatusTwo) {
    // An unknown option, --json placed after a step, and a --save to - together with --json. In
    // the second, --json is itself misplaced but must still be noticed, or no document would be
    // printed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json", "--sum", "0-F", "--bogus"},
          std::vector<std::string>{"--sum", "0-F", "--json"},
          std::vector<std::string>{"--json", "--save", "-", "--format", "BIN"}}) {
        const BatchRun run = RunBatchArgs(dir, args);
        EXPECT_EQ(run.status, batch::kExitUsage);
        // Cuts the message out of the first error line, from behind the first colon and space up
        // to the newline. The report holds just this message, so the text made from it has no
        // further line after it.
        const std::string error =
            run.err.substr(run.err.find(": ") + 2, run.err.find('\n') - run.err.find(": ") - 2);
        const ProcessResult again = AsText(run.out);
        EXPECT_EQ(again.status, 0) << again.err << "\n" << run.out;
        EXPECT_EQ(again.err, "quillon-batch: " + error + "\n");
        EXPECT_NE(run.out.find(R"("status":2,"steps":[],"error":)"), std::string::npos) << run.out;
    }
    EXPECT_EQ(RunBatchArgs(dir, {"--json", "--help"}).out, batch::UsageText());
    // rfind with position 0 tests for a prefix, which leaves the version number itself open.
    EXPECT_EQ(RunBatchArgs(dir, {"--json", "--version"}).out.rfind("quillon-batch ", 0), 0U);
}

// Exact escaping: every reader must take the document, whatever the bytes
// of a file name.
TEST(JsonString, EscapesAndKeepsItValidUtf8) {
    // Texts with a NUL are built with an explicit length, since a plain literal would end there.
    // Control characters below 20 are escaped, while 7F and the slash pass unchanged. EF BF BD is
    // U+FFFD in UTF-8, and one stands for each bad byte, not for each bad sequence: the cut E2 82
    // gives two, and F4 90 80 80 gives four.
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c/", R"("a\"b\\c/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1F\x7F", 3), R"("\u0001\u001F)"
                                         "\x7F\""},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        // A stray continuation byte, a cut sequence, an overlong form, a
        // surrogate and a code point past U+10FFFF are each replaced.
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batch::JsonString(c.text), c.json) << c.text;
    }
}

} // namespace
} // namespace quillon::test
