// --as UF2|DFU|TI-TXT with --family and --alt, the export formats by name,
// their option rules, and the warnings of the containers.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/ContainerFiles.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Runs the batch tool on small UF2, DFU, TI-TXT and HEX files made on the spot and checks its exit
// status, output and messages. A test writes its inputs into the fixture's temporary directory,
// passes an argument list to the shared runner, and reads the result from the dump text, the
// warnings or the exported files. A leading @ in an argument stands for a file in that directory,
// so expected messages are built from the directory's own path for the name. The usage rows reuse
// the same fixture but name files that are never created, so their errors must come from the
// arguments alone.
class BatchContainerTest : public ::testing::Test {
  protected:
    // Every run of a test shares one directory, so a later run can read what an earlier one left
    // there. GoogleTest makes a new fixture object for each test, so nothing carries over between
    // tests.
    BatchRun Run(const std::vector<std::string>& args) { return RunBatchArgs(dir, args); }
    TempDir dir;
};

// Two blocks claim the same address 100 for different families, so the dump shows which were
// loaded: 0304 when the second is written over the first, 0102 when the first family is chosen
// alone. Flag 0x2000 says that the last field holds a family ID. The third block has only flag
// 0x0001, not main flash, so it is skipped and adds no family to the count.
std::string TwoFamilies() {
    return Uf2File({{0x100, {1, 2}, 0x2000, 0xE48BFF59},
                    {0x100, {3, 4}, 0x2000, 0xE48BFF5A},
                    {0x200, {5}, 0x0001, 0}});
}

TEST_F(BatchContainerTest, Uf2LoadsAllFamiliesWithAWarningOrOneWithoutAndKeepsTheChoice) {
    dir.write("both.uf2", TwoFamilies());
    BatchRun run = Run({"--load", "@both.uf2", "--as", "uf2", "--dump", "100"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // The 14 characters are eight address digits, two spaces and the four digits of the two bytes
    // in question; the rest of the row is left out of the comparison.
    EXPECT_EQ(run.out.substr(0, 14), "00000100  0304");
    const std::string file = dir.file("both.uf2");
    // Searched for rather than compared whole, because this run gives two warnings and the other
    // one is checked next.
    EXPECT_NE(run.err.find("warning: " + file +
                           ": blocks of 2 families, RP2350_ARM_S (E48BFF59), RP2350_RISCV "
                           "(E48BFF5A), all loaded (--family loads one)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("warning: " + file + ": 1 block flagged \"not main flash\" skipped"),
              std::string::npos);

    // The family is typed in lower case with hyphens, while the printed command must give it back
    // as RP2350_ARM_S. That shows the name is matched loosely and printed in one fixed form.
    run = Run({"--load", "@both.uf2", "--as", "UF2", "--family", "rp2350-arm-s", "--dump", "100",
               "--print-command"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 14), "00000100  0102");
    EXPECT_EQ(run.err.find("families"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("--load " + file + " --as UF2 --family RP2350_ARM_S"), std::string::npos)
        << run.out;

    // SAMD21 is a known family that no block of the file carries, so the complaint comes from
    // looking through the file and not from parsing the option.
    run = Run({"--load", "@both.uf2", "--as", "UF2", "--family", "SAMD21"});
    EXPECT_NE(run.err.find("no block of family SAMD21 (68ED2B88)"), std::string::npos) << run.err;
}

TEST_F(BatchContainerTest, DfuTargetsByAlternateAndCompareTakesTheSameChoices) {
    // Both targets put one byte at address 10, AA for alternate 0 and BB for alternate 1, so a
    // single dumped byte tells which was taken.
    dir.write("app.dfu", DfuSeFile({{0, std::nullopt, {{0x10, {0xAA}}}},
                                    {1, std::nullopt, {{0x10, {0xBB}}}}}));
    // Options belong to the step before them. The compare therefore needs its own --as and --alt,
    // and does not inherit those of the load.
    BatchRun run = Run({"--load", "@app.dfu", "--as", "DFU", "--alt", "1", "--dump", "10",
                        "--compare", "@app.dfu", "--as", "dfu", "--alt", "1"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 12), "00000010  BB");
    EXPECT_NE(run.out.find(dir.file("app.dfu") + ": identical"), std::string::npos);
    // Here the load names no alternate and the compare takes alternate 0. Had the image kept that
    // target's AA at 10, the two would match, so the different status shows that BB stands there.
    run = Run({"--load", "@app.dfu", "--as", "DFU", "--compare", "@app.dfu", "--as", "DFU", "--alt",
               "0"});
    EXPECT_EQ(run.status, batch::kExitDifferent) << run.err;
}

TEST_F(BatchContainerTest, AFileTheRuleLoadsAsBinaryButLooksLikeAContainerWarns) {
    dir.write("app.bin", Uf2File({{0, {1}, 0, 0}}));
    dir.write("app.dat", DfuSeFile({{0, std::nullopt, {{0, {1}}}}}));
    dir.write("app.txt", "@0100\n01 02\nq\n");
    // Each name leads to a binary load while the content has the marks of a container; the words
    // are the part of the warning that changes with the detected format.
    const struct {
        const char* file;
        const char* words;
    } cases[] = {
        {"app.bin", "looks like a UF2 file; loaded as binary (--as UF2 loads its blocks)"},
        {"app.dat", "looks like a DfuSe file; loaded as binary (--as DFU loads its elements)"},
        {"app.txt", "looks like a TI-TXT file; loaded as binary (--as TI-TXT loads its bytes)"},
    };
    for (const auto& c : cases) {
        // The explicit std::string is needed because a literal and a const char* cannot be added
        // to each other.
        const BatchRun run = Run({"--load", std::string("@") + c.file});
        EXPECT_EQ(run.status, batch::kExitSuccess);
        // The whole error text is compared, so a second warning would fail the row.
        EXPECT_EQ(run.err, "quillon-batch: warning: " + dir.file(c.file) + " " + c.words + "\n");
    }
    // The same file read as TI-TXT has two bytes from address 0100 on, hence the map 0100-0101
    // instead of a raw copy of the text starting at 0.
    EXPECT_EQ(Run({"--load", "@app.txt", "--as", "TI-TXT", "--map"}).out, "00000100-00000101\n");
}

TEST_F(BatchContainerTest, ExportsByTheNamesExtensionAndReadsThemBack) {
    // Four exports in one run, each with the options that follow it up to the next --export. The
    // .txt name needs --format because that extension decides nothing. The C export has no
    // --verify, which does not belong to it, so the loop below leaves fw.c out.
    const BatchRun run =
        Run({"--fill",   "1000-10FF", "5A",     "--export", "@a.uf2", "--family",      "rp2040",
             "--verify", "--export",  "@a.dfu", "--vid",    "1209",   "--target-name", "Flash",
             "--verify", "--export",  "@a.txt", "--format", "ti-txt", "--eol",         "LF",
             "--verify", "--export",  "@fw.c",  "--symbol", "fw",     "--to",          "0"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* name : {"a.uf2", "a.dfu", "a.txt"}) {
        EXPECT_NE(run.out.find(dir.file(name) + ": verified 256 bytes"), std::string::npos)
            << run.out;
    }
    // Six characters for the address line with its LF and three for the first byte; a CRLF line
    // end would shift the text and fail here.
    EXPECT_EQ(ReadFileBytes(dir.file("a.txt")).substr(0, 9), "@1000\n5A ");
    // The data lies at 1000, but --to 0 moves the address written into the C source to 0.
    EXPECT_NE(ReadFileBytes(dir.file("fw.c")).find("const uint32_t fw_address = 0x00000000u;"),
              std::string::npos);
    // Without a family, the UF2 export warns.
    const BatchRun plain = Run({"--fill", "0-F", "0", "--export", "@b.uf2"});
    EXPECT_NE(plain.err.find("may skip them (--family sets it)"), std::string::npos);
}

// A UF2 application over a HEX boot loader, exported as DFU and as HEX
// (its written bytes, as the DFU file holds them): --compare finds each
// identical with the image.
TEST_F(BatchContainerTest, AMergeAcrossFormatsComparesIdentical) {
    // A type 04 record gives the upper 16 address bits, so 1000 puts the following records at
    // 10000000.
    std::string boot = IntelHexLine(4, 0, "1000") + "\n";
    // Each record holds 16 bytes written as 32 equal hex digits: r = 2 gives sixteen bytes of 22
    // at 10000020. Together the four fill 10000000-1000003F.
    for (unsigned r = 0; r < 4; ++r) {
        boot += IntelHexLine(0, r * 16, std::string(32, static_cast<char>('0' + r))) + "\n";
    }
    dir.write("boot.hex", boot + ":00000001FF\n");
    // The application starts at 10000100, which leaves 10000040-100000FF unwritten between the two
    // parts. The HEX export needs --written-only to leave that gap out.
    dir.write("app.uf2",
              Uf2File({{0x10000100, std::vector<std::uint8_t>(256, 0xA5), 0x2000, 0xE48BFF56}}));
    // Steps run in the order given, so both exports must come before the compares that read their
    // files.
    const BatchRun run =
        Run({"--image", "10000000-1000FFFF", "--load", "@boot.hex", "--load", "@app.uf2", "--as",
             "UF2", "--export", "@merged.dfu", "--export", "@merged.hex", "--written-only",
             "--compare", "@merged.dfu", "--as", "DFU", "--compare", "@merged.hex"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err << run.out;
    EXPECT_NE(run.out.find(dir.file("merged.dfu") + ": identical"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir.file("merged.hex") + ": identical"), std::string::npos) << run.out;
}

// The name becomes part of the test's name through RowName, so it must be unique in the table;
// error is the first error line without the program's prefix.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string error;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class BatchContainerUsage : public BatchContainerTest,
                            public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BatchContainerUsage, IsAUsageError) {
    const BatchRun run = Run(GetParam().args);
    EXPECT_EQ(run.status, batch::kExitUsage);
    EXPECT_EQ(run.firstErrLine(), "quillon-batch: " + GetParam().error);
}

// Several rows sit just past a limit: alternate 256 where 255 is the last, five hex digits where
// four fit, and a name of 255 bytes where 254 are allowed. The others pair an option with a format
// or step that does not take it, or give a name that decides nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, BatchContainerUsage,
    ::testing::Values(
        UsageCase{"save_uf2",
                  {"--save", "x.uf2"},
                  "--save writes BIN, HEX or S files; 'x.uf2' names a UF2 file, which --export "
                  "'x.uf2' writes"},
        UsageCase{"export_txt",
                  {"--export", "x.txt"},
                  "--export needs --format for 'x.txt': a .txt name says no format (--format "
                  "TI-TXT writes TI-TXT)"},
        UsageCase{"family_without_uf2",
                  {"--load", "a.hex", "--family", "RP2040"},
                  "--load: --family belongs to --as UF2"},
        UsageCase{"alt_on_uf2",
                  {"--compare", "a.uf2", "--as", "UF2", "--alt", "1"},
                  "--compare: --alt belongs to --as DFU"},
        UsageCase{"unknown_family",
                  {"--load", "a.uf2", "--as", "UF2", "--family", "RP2041"},
                  "--family: 'RP2041' is no UF2 family: a name of the published list (RP2040, "
                  "RP2350_ARM_S, RP2350_RISCV, SAMD21, SAMD51, NRF52840, STM32F4, ESP32S2, ...) "
                  "or an ID of 1 to 8 hex digits"},
        UsageCase{"alt_256",
                  {"--load", "a.dfu", "--as", "DFU", "--alt", "256"},
                  "--alt: '256' is not an alternate setting from 0 to 255 (decimal)"},
        UsageCase{"vid_five_digits",
                  {"--export", "a.dfu", "--vid", "12345"},
                  "--vid: '12345' is not 1 to 4 hex digits"},
        UsageCase{"target_name_255",
                  {"--export", "a.dfu", "--target-name", std::string(255, 'n')},
                  "--target-name: 255 bytes; a DfuSe target's name holds at most 254"},
        UsageCase{"symbol_keyword",
                  {"--export", "a.c", "--symbol", "int"},
                  "--symbol: 'int' is not a C identifier, or is a C keyword"},
        UsageCase{"symbol_on_uf2",
                  {"--export", "a.uf2", "--symbol", "fw"},
                  "--symbol does not belong to a UF2 export"},
        UsageCase{"lanes_on_dfu",
                  {"--export", "a.dfu", "--lanes", "2"},
                  "--lanes does not belong to a DFU export"},
        UsageCase{"verify_on_c",
                  {"--export", "a.c", "--verify"},
                  "--verify does not belong to a C export"},
        UsageCase{"eol_on_uf2",
                  {"--export", "a.uf2", "--eol", "LF"},
                  "--eol does not belong to a UF2 export"},
        UsageCase{"record_length_on_titxt",
                  {"--export", "a.txt", "--format", "TI-TXT", "--record-length", "20"},
                  "--record-length does not belong to a TI-TXT export"}),
    RowName());

} // namespace
} // namespace quillon::test
