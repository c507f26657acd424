// The steps at work on one image: what --sum and --dump print, how a load,
// a fill and the saves change the image and the files, and how a failed
// worker ends the run.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/ForkedChild.h"
#include "support/LoaderFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Each test gets a new fixture object, and with it its own directory holding a fresh prog.hex.
// Files written by one Run call stay there for later calls in the same test.
class BatchRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 12 34 56 78 at 00001000-00001003: sums 14, 0114 and 68AC.
        dir.write("prog.hex", IntelHexLine(0, 0x1000, "12345678") + "\r\n:00000001FF\r\n");
    }
    // Arguments starting with "@" become paths inside dir. A run without --image works on
    // 00000000-0007FFFF filled with FF, which many of the expected values below count on.
    BatchRun Run(const std::vector<std::string>& args) { return RunBatchArgs(dir, args); }

    TempDir dir;
};

// 8-8SUM and 8-16SUM add bytes and keep 8 or 16 bits: 12+34+56+78 = 114, so 14 and 0114. 16-16SUM
// adds big-endian words that start at even addresses, 1234+5678 = 68AC. A range that begins or
// ends inside a word counts the byte outside it as 0: 1001-1002 gives 0034+5600 = 5634.
TEST_F(BatchRunTest, SumPrintsTheThreeValuesOfEachRange) {
    const BatchRun run = Run(
        {"--load", "@prog.hex", "--sum", "1000-1003", "--sum", "1001-1002", "--sum", "0-7ffff"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out, "00001000-00001003 8-8SUM 14 8-16SUM 0114 16-16SUM 68AC\n"
                       "00001001-00001002 8-8SUM 8A 8-16SUM 008A 16-16SUM 5634\n"
                       // the four loaded bytes among 524284 bytes FF
                       "00000000-0007FFFF 8-8SUM 18 8-16SUM FD18 16-16SUM 68AE\n");
    EXPECT_EQ(run.err, "");
}

// One line per step, the catalogue's name for an alias, as many digits as
// the width needs; the stored value lands where --dump shows it. (The
// CRC-32/STM32 of "12345678" is CRC-32/MPEG-2 of "43218765".)
TEST_F(BatchRunTest, ChecksumPrintsTheValueAndStoresIt) {
    // These nine digits are the customary check input of CRC catalogues, so the expected values
    // can be compared with published ones. A .bin file without an offset loads at address 0, hence
    // the range 0-8.
    dir.write("check.bin", "123456789");
    // The CUSTOM parameters describe a CRC of 5 bits, printed with two digits. The last checksum
    // reads 1000-1003, which nothing has written: FFFF+FFFF keeps FFFE in 16 bits. The dump shows
    // both byte orders, the 64-bit value reversed at 10 for LE and the 32-bit value as printed at
    // 20 for BE.
    const BatchRun run = Run({"--load",      "@check.bin",
                              "--checksum",  "0-8",
                              "--algorithm", "crc-32",
                              "--checksum",  "0-8",
                              "--algorithm", "CRC-16/CCITT-FALSE",
                              "--checksum",  "0-8",
                              "--algorithm", "CRC-64/XZ",
                              "--store",     "10",
                              "--endian",    "LE",
                              "--checksum",  "0-8",
                              "--algorithm", "CUSTOM",
                              "--width",     "5",
                              "--poly",      "05",
                              "--init",      "1F",
                              "--refin",     "YES",
                              "--refout",    "yes",
                              "--xorout",    "1f",
                              "--checksum",  "0-7",
                              "--algorithm", "CRC-32/STM32",
                              "--store",     "20",
                              "--endian",    "BE",
                              "--checksum",  "1000-1003",
                              "--algorithm", "16-16SUM",
                              "--dump",      "0"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    const std::string ff(32, 'F');
    EXPECT_EQ(run.out, "00000000-00000008 CRC-32/ISO-HDLC CBF43926\n"
                       "00000000-00000008 CRC-16/IBM-3740 29B1\n"
                       "00000000-00000008 CRC-64/XZ 995DC9BBDF1939FA\n"
                       "00000000-00000008 CUSTOM 19\n"
                       "00000000-00000007 CRC-32/STM32 FEFC54F9\n"
                       "00001000-00001003 16-16SUM FFFE\n"
                       "00000000  313233343536373839FFFFFFFFFFFFFF\n"
                       "00000010  FA3919DFBBC95D99FFFFFFFFFFFFFFFF\n"
                       "00000020  FEFC54F9FFFFFFFFFFFFFFFFFFFFFFFF\n"
                       "00000030  " +
                           ff + "\n00000040  " + ff + "\n00000050  " + ff + "\n00000060  " + ff +
                           "\n");
}

// A stored value counts as written: the map shows it beside the load.
TEST_F(BatchRunTest, StoredChecksumShowsInTheMap) {
    // The 16-bit value takes two bytes, so the map gains 2000-2001 as a range of its own.
    const BatchRun run = Run({"--load", "@prog.hex", "--checksum", "1000-1003", "--algorithm",
                              "CRC-16/XMODEM", "--store", "2000", "--endian", "BE", "--map"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out, "00001000-00001003 CRC-16/XMODEM B42C\n"
                       "00001000-00001003\n00002000-00002001\n");
}

// A dump starts exactly at the address given, without rounding down to a multiple of 16, and
// prints up to seven lines of 16 bytes. From FF8 the loaded bytes therefore begin in the ninth
// column of the first line.
TEST_F(BatchRunTest, DumpPrintsTheDumpViewLines) {
    const BatchRun run = Run({"--load", "@prog.hex", "--dump", "FF8", "--dump", "7FFF8"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    const std::string ff(32, 'F');
    EXPECT_EQ(run.out, "00000FF8  FFFFFFFFFFFFFFFF12345678FFFFFFFF\n"
                       "00001008  " +
                           ff + "\n00001018  " + ff + "\n00001028  " + ff + "\n00001038  " + ff +
                           "\n00001048  " + ff + "\n00001058  " + ff +
                           "\n"
                           // near the end of the image the lines stop at its last byte
                           "0007FFF8  FFFFFFFFFFFFFFFF\n");
}

// The same range is summed three times to show what each step left behind. Before the load it
// holds four bytes FF, whose sum is 3FC. After the fill it holds 12 00 00 78, so the byte sum is
// 8A and the word sum 1200+0078 = 1278.
TEST_F(BatchRunTest, StepsRunInOrderOnOneImage) {
    const BatchRun run = Run({"--sum", "1000-1003", "--load", "@prog.hex", "--sum", "1000-1003",
                              "--fill", "1001-1002", "0", "--sum", "1000-1003"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out, "00001000-00001003 8-8SUM FC 8-16SUM 03FC 16-16SUM FFFE\n"
                       "00001000-00001003 8-8SUM 14 8-16SUM 0114 16-16SUM 68AC\n"
                       "00001000-00001003 8-8SUM 8A 8-16SUM 008A 16-16SUM 1278\n");
}

// The window is compared with the addresses after the offset is added. The file's 1000-1003 moves
// to 2000-2003, of which 2001-2002 keeps 34 56; compared before the shift, the window would let
// nothing through. The second load has no window and moves all four bytes down to 0100.
TEST_F(BatchRunTest, LoadPlacesOnlyTheWindowShiftedByTheOffset) {
    const BatchRun run =
        Run({"--load", "@prog.hex", "--window", "2001-2002", "--offset", "1000", "--load",
             "@prog.hex", "--offset", "-0F00", "--dump", "100", "--dump", "1FF8"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // A full dump line has 42 characters: eight address digits, two spaces and 32 data digits.
    EXPECT_EQ(run.out.substr(0, 42), "00000100  12345678FFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_NE(run.out.find("00001FF8  FFFFFFFFFFFFFFFFFF3456FFFFFFFFFF\n"), std::string::npos);
}

// The fill covers 18000-1FFFF and then 10000-11000, both ends included. The three dumps each look
// across one edge: the end of the fill, its start, and the last address of the image.
TEST_F(BatchRunTest, FillAboveTheLastAddressWrapsAroundTheImage) {
    const BatchRun run = Run({"--image", "10000-1FFFF", "--fill", "18000-11000", "AA", "--dump",
                              "10FF8", "--dump", "17FF8", "--dump", "1FFF8"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    const auto line = [&](int i) {
        return run.out.substr(static_cast<std::size_t>(43) * static_cast<std::size_t>(i), 42);
    };
    const auto bytes = [](const char* hex, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            out += hex;
        }
        return out;
    };
    // 10FF8-11000 is nine bytes, as the fill includes its last address.
    EXPECT_EQ(line(0), "00010FF8  " + bytes("AA", 9) + bytes("FF", 7));
    EXPECT_EQ(line(7), "00017FF8  " + bytes("FF", 8) + bytes("AA", 8));
    // Taking the rest of the text also proves that nothing follows this shortened line.
    EXPECT_EQ(run.out.substr(std::size_t{43} * 14), "0001FFF8  " + bytes("AA", 8) + "\n");
}

// Format and method names are taken in either letter case. The binary range begins one byte before
// the loaded data, so the file is FF 12. The first record of the .ysm file carries 0114, the
// 8-16SUM of the range; its check byte E3 is the complement of 07+01+14 = 1C.
TEST_F(BatchRunTest, SavesWriteTheRangeInEachFormat) {
    const BatchRun run = Run({"--load",  "@prog.hex", "--save", "@o.hex",     "--format", "hex",
                              "--range", "1000-1003", "--save", "@o.s",       "--format", "S",
                              "--range", "1000-1003", "--save", "@o.bin",     "--format", "BIN",
                              "--range", "FFF-1000",  "--ysm",  "@o.ysm",     "--method", "8-16sum",
                              "--range", "1000-1003", "--save", "@whole.bin", "--format", "BIN"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("o.hex")),
              IntelHexLine(0, 0x1000, "12345678") + "\r\n:00000001FF\r\n");
    EXPECT_EQ(ReadFileBytes(dir.file("o.s")),
              SRecordLine(1, 0x1000, "12345678") + "\r\nS9030000FC\r\n");
    EXPECT_EQ(ReadFileBytes(dir.file("o.bin")), "\xFF\x12");
    EXPECT_EQ(ReadFileBytes(dir.file("o.ysm")),
              "S307000000000114E3\r\nS3060000000001F8\r\nS70500000000FA\r\n");
    // Without --range the whole image is saved.
    EXPECT_EQ(std::filesystem::file_size(dir.file("whole.bin")), 0x80000U);
}

// Four bytes at three per record leave a short last record, whose address moves on by three to
// 1003.
TEST_F(BatchRunTest, RecordLengthSetsTheDataBytesPerRecord) {
    const BatchRun run = Run({"--load", "@prog.hex", "--save", "@o.hex", "--format", "HEX",
                              "--range", "1000-1003", "--record-length", "3"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("o.hex")), IntelHexLine(0, 0x1000, "123456") + "\r\n" +
                                                    IntelHexLine(0, 0x1003, "78") +
                                                    "\r\n:00000001FF\r\n");
}

// The old file is longer than the new one, so bytes left over from it would show in the
// comparison. The list of names proves that no temporary file stays behind.
TEST_F(BatchRunTest, AnExistingOutputFileIsReplacedWithoutATrace) {
    dir.write("o.bin", std::string(1000, 'x'));
    const BatchRun run =
        Run({"--load", "@prog.hex", "--save", "@o.bin", "--format", "BIN", "--range", "1000-1003"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.file("o.bin")), "\x12\x34\x56\x78");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"o.bin", "prog.hex"}));
}

// The second record gets 00 in place of its check byte. The sum of 02+20+AA+BB is 187, so the
// right byte is 79, and the message must name both. Output of the step before the load stays on
// stdout, while the save after it never creates its file.
TEST_F(BatchRunTest, ADamagedFileEndsTheRunWithItsFileLineAndDetail) {
    const std::string bad = IntelHexLine(0, 0x2000, "AABB");
    dir.write("bad.hex", IntelHexLine(0, 0x1000, "01") + "\r\n" + bad.substr(0, bad.size() - 2) +
                             "00\r\n" + ":00000001FF\r\n");
    const BatchRun run =
        Run({"--sum", "2000-2001", "--load", "@bad.hex", "--save", "@o.bin", "--format", "BIN"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_EQ(run.out, "00002000-00002001 8-8SUM FE 8-16SUM 01FE 16-16SUM FFFF\n");
    EXPECT_EQ(run.err, "quillon-batch: " + dir.file("bad.hex") + ":2: SUM Error (expected " +
                           bad.substr(bad.size() - 2) + ", found 00)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("o.bin")));
}

// The directory "missing" does not exist, so the save fails and the dump after it prints nothing.
TEST_F(BatchRunTest, AnUnwritableOutputEndsTheRun) {
    const BatchRun run = Run({"--save", "@missing/o.bin", "--format", "BIN", "--dump", "0"});
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(run.firstErrLine().rfind("quillon-batch: " + dir.file("missing/o.bin"), 0), 0U)
        << run.err;
}

// A user who may write the directory but not the file keeps the file.
TEST_F(BatchRunTest, AReadOnlyOutputFileIsKept) {
    namespace fs = std::filesystem;
    const std::string target = dir.write("ro.hex", "old\r\n");
    // The child gives up its privileges, because root could write the file whatever its mode. The
    // directory is opened to all so that the file's own mode is what stops the save.
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const ChildReport child = RunInChild(
        [&] {
            // The child is a separate process, so variables set here would not reach the parent;
            // status and stderr travel back as one text.
            const BatchRun run = Run({"--save", "@ro.hex", "--format", "HEX"});
            return std::to_string(run.status) + " " + run.err;
        },
        true);
    if (child.end == ChildReport::End::CannotDropPrivileges) {
        GTEST_SKIP() << "cannot become an unprivileged user to see a read-only file";
    }
    ASSERT_EQ(child.end, ChildReport::End::Returned);
    EXPECT_EQ(child.text, std::to_string(batch::kExitStepFailed) + " quillon-batch: " + target +
                              ": File Write Error! (Permission denied)\n");
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"prog.hex", "ro.hex"}));
}

TEST_F(BatchRunTest, OnlyTheFileNameChoosesTheFormatNotItsDirectory) {
    // HEX text in a .bin file loads as bytes, whatever the directory is called.
    std::filesystem::create_directory(dir.file("a.hex"));
    // Read as HEX, this text would put its data at 1000 and leave FF at address 0, so the first
    // dumped bytes tell the two readings apart.
    dir.write("a.hex/prog.bin", ReadFileBytes(dir.file("prog.hex")));
    const BatchRun run = Run({"--load", "@a.hex/prog.bin", "--dump", "0"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 14), "00000000  3A30"); // ":0"
}

// A warning fails the run under --strict: the step that warned is done, the
// later ones do not run; without --strict the same run succeeds.
TEST_F(BatchRunTest, StrictTurnsAWarningIntoAFailure) {
    // AA goes to 1002, inside the 1000-1003 that the first load has already written.
    dir.write("other.hex", IntelHexLine(0, 0x1002, "AA") + "\r\n:00000001FF\r\n");
    const std::vector<std::string> steps = {"--load", "@prog.hex", "--load", "@other.hex",
                                            "--save", "@out.bin",  "--sum",  "1000-1003"};
    const BatchRun lenient = Run(steps);
    EXPECT_EQ(lenient.status, batch::kExitSuccess) << lenient.err;
    ASSERT_EQ(lenient.firstErrLine().rfind("quillon-batch: warning: ", 0), 0U) << lenient.err;
    // The lenient run saved this file; it must go, or the last check could not tell whether the
    // strict run wrote it.
    std::filesystem::remove(dir.file("out.bin"));

    // --strict is not counted as a step, so the second load is still step 2 in the message.
    std::vector<std::string> strict = {"--strict"};
    strict.insert(strict.end(), steps.begin(), steps.end());
    const BatchRun run = Run(strict);
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, lenient.err + "quillon-batch: --strict: stopped after a warning (step 2, "
                                     "--load)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));
}

// The forms other tools' users type (0x, "=", the format by the extension)
// write what the long forms write, byte for byte.
TEST_F(BatchRunTest, ShortFormsWriteWhatTheLongFormsWrite) {
    // Makes one set of files in the long or the short spelling and returns the contents joined
    // with "|", so a single comparison covers all three. The tag keeps the two sets from
    // overwriting each other. The short spelling calls dir.file itself after "--load=" and
    // "--save=", since "@" is replaced only at the start of an argument.
    const auto files = [&](const std::string& tag, bool shortForms) {
        const std::string hex = "@" + tag + ".hex";
        const std::string srec = "@" + tag + ".srec";
        const std::string bin = "@" + tag + ".bin";
        const BatchRun run =
            shortForms
                ? Run({"--image=0x0-0x1FFF", "--load=" + dir.file("prog.hex"), "--offset=+0x10",
                       "--fill", "0x1800-0x180F", "0x5a", "--save", hex, "--range=0x1000-0x1FFF",
                       "--record-length=0x20", "--save=" + dir.file(tag + ".srec"), "--save", bin,
                       "--range=0x1000-0x101F"})
                : Run({"--image",  "0-1FFF",  "--load",    "@prog.hex",
                       "--offset", "+10",     "--fill",    "1800-180F",
                       "5A",       "--save",  hex,         "--format",
                       "HEX",      "--range", "1000-1FFF", "--record-length",
                       "20",       "--save",  srec,        "--format",
                       "S",        "--save",  bin,         "--format",
                       "BIN",      "--range", "1000-101F"});
        EXPECT_EQ(run.status, batch::kExitSuccess) << run.err;
        return ReadFileBytes(dir.file(tag + ".hex")) + "|" +
               ReadFileBytes(dir.file(tag + ".srec")) + "|" + ReadFileBytes(dir.file(tag + ".bin"));
    };
    const std::string longForms = files("long", false);
    EXPECT_EQ(files("short", true), longForms);
    // Guards against both spellings being wrong in the same way. The record length is hexadecimal,
    // so 20 means 32 bytes; the offset of 10 puts the loaded bytes at 1010, after 16 bytes FF.
    EXPECT_NE(longForms.find(":20100000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12345678"),
              std::string::npos);
}

// The version text is checked only up to the program name, so a new version number does not break
// the test.
TEST_F(BatchRunTest, HelpAndVersionPrintToStdout) {
    const BatchRun help = Run({"--help"});
    EXPECT_EQ(help.status, batch::kExitSuccess);
    EXPECT_EQ(help.out, batch::UsageText());
    const BatchRun version = Run({"--version"});
    EXPECT_EQ(version.status, batch::kExitSuccess);
    EXPECT_EQ(version.out.rfind("quillon-batch ", 0), 0U);
    EXPECT_EQ(help.err + version.err, "");
    EXPECT_EQ(Run({"-h"}).out, help.out);
    EXPECT_EQ(Run({"-V"}).out, version.out);
}

// The example of docs/batch.md: a real firmware's CRC-32/STM32 stored in
// the last word of its flash, after which the CRC over the range and the
// stored word is 0, which is what the target's check relies on.
TEST(BatchCorpus, Stm32CrcStoredAtTheEndOfTheFlash) {
    if (SharedDir().empty()) {
        GTEST_SKIP() << "../shared/corpus is not beside the checkout";
    }
    TempDir dir;
    const std::string file = (SharedDir() / "corpus" / "demoprog_stm32f091.srec").string();
    // The first range stops just before the word that will hold the result. This CRC takes 32-bit
    // words in little-endian order and has no final XOR, so the value must be stored as LE: the
    // last word then equals the CRC register, the two cancel out and 0 remains. The dump shows
    // 57B21BAD stored as AD 1B B2 57.
    const BatchRun run = RunBatchArgs(
        dir, {"--image", "08002800-0803FFFF", "--load", file, "--checksum", "08002800-0803FFFB",
              "--algorithm", "CRC-32/STM32", "--store", "0803FFFC", "--endian", "LE", "--dump",
              "0803FFF8", "--checksum", "08002800-0803FFFF", "--algorithm", "CRC-32/STM32"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out, "08002800-0803FFFB CRC-32/STM32 57B21BAD\n"
                       "0803FFF8  FFFFFFFFAD1BB257\n"
                       "08002800-0803FFFF CRC-32/STM32 00000000\n");
}

} // namespace
} // namespace quillon::test
