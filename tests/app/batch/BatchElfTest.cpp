// --as: ELF files by choice, and the word said when the rule loads one raw.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/ElfFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Builds a small ELF file with the binutils from the source and linker script here, then loads it
// with --as ELF and without. With the choice, section bytes must stand at their load addresses and
// agree with objcopy's HEX file; without it, the file is taken raw and a warning says so. SetUp
// skips the tests where the tools are missing.
constexpr std::string_view kSource = R"(
.text
.byte 1,2,3,4
.data
.byte 5,6
)";
// .data runs in RAM at 4000 but is stored in FLASH right after the four bytes of .text, so its
// load address is 104 and the whole image is 100-105.
constexpr std::string_view kScript = R"(
MEMORY { FLASH : ORIGIN = 0x100, LENGTH = 0x100
         RAM : ORIGIN = 0x4000, LENGTH = 0x100 }
SECTIONS { .text : { *(.text) } > FLASH
           .data : { *(.data) } > RAM AT > FLASH }
)";

class BatchElfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveElfTools()) {
            GTEST_SKIP() << "as, ld and objcopy (package binutils) are not on PATH";
        }
        elf = BuildElf(dir, "app.elf", kSource, kScript, 32);
        ASSERT_FALSE(elf.empty());
    }
    BatchRun Run(const std::vector<std::string>& args) { return RunBatchArgs(dir, args); }
    // Holds nothing but an end record. Each call writes the file again and returns the same path.
    std::string hexName() const { return dir.write("a.hex", ":00000001FF\n"); }
    TempDir dir;
    std::string elf;
};

TEST_F(BatchElfTest, LoadsSectionsAtTheirLoadAddresses) {
    const BatchRun run = Run({"--load", "@app.elf", "--as", "elf", "--map", "--dump", "100"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    // The map line takes 18 characters with its newline, the dump row 43: ten for address and
    // spaces, 32 digits and a newline.
    EXPECT_EQ(run.out.substr(0, 18 + 43),
              "00000100-00000105\n00000100  010203040506FFFFFFFFFFFFFFFFFFFF\n");
    EXPECT_EQ(run.err, "");

    // Against objcopy's file: identical; against a changed copy, the
    // section is named.
    const std::string hex = ObjcopyToHex(elf);
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(Run({"--load", hex, "--compare", "@app.elf", "--as", "ELF"}).out,
              elf + ": identical\n");
    // 104 holds the first byte of .data, 05, so filling it with 0 makes exactly that byte differ.
    const BatchRun changed =
        Run({"--load", hex, "--fill", "104-104", "0", "--compare", "@app.elf", "--as", "ELF"});
    EXPECT_EQ(changed.status, batch::kExitDifferent);
    EXPECT_EQ(changed.out.substr(0, changed.out.find('\n')),
              "00000104-00000104 differ: image fill, " + elf + " .data");
}

TEST_F(BatchElfTest, TheRuleLoadsItAsBinaryWithAWarning) {
    const BatchRun run = Run({"--load", "@app.elf", "--dump", "0"});
    ASSERT_EQ(run.status, batch::kExitSuccess) << run.err;
    EXPECT_EQ(run.out.substr(0, 18), "00000000  7F454C46");
    EXPECT_EQ(run.err, "quillon-batch: warning: " + elf +
                           " looks like an ELF file; loaded as binary (--as ELF loads its "
                           "sections)\n");
    // Asking for BIN by name is a choice, so no warning follows.
    EXPECT_EQ(Run({"--load", "@app.elf", "--as", "BIN"}).err, "");

    const BatchRun bad = Run({"--load", "@app.elf", "--as", "COFF"});
    EXPECT_EQ(bad.status, batch::kExitUsage);
    EXPECT_EQ(bad.firstErrLine(),
              "quillon-batch: --as: 'COFF' is not HEX, S, BIN, ELF, UF2, DFU or TI-TXT");
    const BatchRun hexAsElf = Run({"--load", hexName(), "--as", "ELF"});
    EXPECT_EQ(hexAsElf.status, batch::kExitStepFailed);
    EXPECT_EQ(hexAsElf.firstErrLine(),
              "quillon-batch: " + hexName() + ": Format Error (not an ELF file (no ELF magic))");
}

} // namespace
} // namespace quillon::test
