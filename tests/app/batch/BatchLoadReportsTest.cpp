// What a load tells beside its bytes: the data it left outside the window,
// and a format chosen by the name that the content contradicts.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {
namespace {

// The case a new user meets first: a file for flash at 08000000 loaded into
// the default image. Nothing lands, and the run says so; --strict fails it.
TEST(BatchLoadReports, AFileAboveTheDefaultImageIsReported) {
    const std::filesystem::path file =
        std::filesystem::path(QUILLON_SHARED_DIR) / "corpus" / "stm32f103_hid_bootloader.hex";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "corpus not found";
    }
    TempDir dir;
    const std::string warning =
        "quillon-batch: warning: " + file.string() +
        ": 3324 bytes at 08000000-08000CFB outside the window "
        "00000000-0007FFFF not loaded (--image, --window or --offset can bring them "
        "in)\n";
    const BatchRun run = RunBatchArgs(dir, {"--load", file.string(), "--map"});
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.out, ""); // nothing written
    EXPECT_EQ(run.err, warning);

    const BatchRun strict =
        RunBatchArgs(dir, {"--strict", "--load", file.string(), "--save", "@out.bin"});
    EXPECT_EQ(strict.status, batch::kExitStepFailed);
    EXPECT_EQ(strict.err,
              warning + "quillon-batch: --strict: stopped after a warning (step 1, --load)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));

    // Covered by the image, the same file loads without a word.
    const BatchRun fits =
        RunBatchArgs(dir, {"--image", "08000000-0800FFFF", "--load", file.string(), "--map"});
    EXPECT_EQ(fits.err, "");
    EXPECT_EQ(fits.out, "08000000-08000CFB\n");
}

// A window that cuts a file: the span covers what was left on both sides.
TEST(BatchLoadReports, AWindowThatCutsBothEnds) {
    TempDir dir;
    dir.write("two.hex", IntelHexLine(0, 0x0FF0, "00112233445566778899AABBCCDDEEFF") + "\n" +
                             IntelHexLine(0, 0x2000, "0102") + "\n:00000001FF\n");
    const BatchRun run = RunBatchArgs(dir, {"--load", "@two.hex", "--window", "1000-1FFF"});
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.err, "quillon-batch: warning: " + dir.file("two.hex") +
                           ": 18 bytes at 00000FF0-00002001 outside the window "
                           "00001000-00001FFF not loaded (--image, --window or --offset can bring "
                           "them in)\n");
}

TEST(BatchLoadReports, ANameThatSaysAnotherFormatThanTheContent) {
    TempDir dir;
    const std::string srec = SRecordLine(1, 0x1000, "01020304") + "\r\n";
    dir.write("srec.hex", srec);
    const BatchRun wrong = RunBatchArgs(dir, {"--load", "@srec.hex"});
    EXPECT_EQ(wrong.status, batch::kExitStepFailed);
    EXPECT_EQ(wrong.err.rfind("quillon-batch: " + dir.file("srec.hex") + ":1: Format Error", 0), 0U)
        << wrong.err;
    EXPECT_NE(wrong.err.find(" (the name says Intel HEX, the content looks like S-records: "
                             "--as S reads it so)\n"),
              std::string::npos)
        << wrong.err;

    // An ELF file is named as one; a blank first line is no sign of binary.
    dir.write("app.hex", std::string("\x7F"
                                     "ELF\x01\x01\x01",
                                     7) +
                             std::string(57, '\0'));
    const BatchRun elf = RunBatchArgs(dir, {"--load", "@app.hex"});
    EXPECT_EQ(elf.status, batch::kExitStepFailed);
    EXPECT_NE(elf.err.find(" (the name says Intel HEX, the content is an ELF file: --as ELF loads "
                           "its sections)\n"),
              std::string::npos)
        << elf.err;
    dir.write("blank.hex", "\r\n" + IntelHexLine(0, 0, "01") + "\r\n");
    const BatchRun blank = RunBatchArgs(dir, {"--load", "@blank.hex"});
    EXPECT_EQ(blank.status, batch::kExitStepFailed);
    EXPECT_EQ(blank.err.find("the name says"), std::string::npos) << blank.err;

    // Loaded as bytes, as the name says, with a word that it looks like text.
    dir.write("srec.bin", srec);
    const BatchRun bytes = RunBatchArgs(dir, {"--load", "@srec.bin", "--dump", "0"});
    EXPECT_EQ(bytes.status, batch::kExitSuccess);
    EXPECT_EQ(bytes.out.substr(0, 14), "00000000  5331"); // "S1"
    EXPECT_EQ(bytes.err, "quillon-batch: warning: " + dir.file("srec.bin") +
                             ": loaded as binary because of its name; the content looks like "
                             "S-records\n");

    // A failure past line 1 is no question of the name.
    dir.write("late.s", srec + "S1FF\r\n");
    const BatchRun late = RunBatchArgs(dir, {"--load", "@late.s"});
    EXPECT_EQ(late.status, batch::kExitStepFailed);
    EXPECT_EQ(late.err.find("the name says"), std::string::npos) << late.err;
}

// A file that gives no data byte at all is not what was meant: an empty
// file, or one with only an end record, in either format.
TEST(BatchLoadReports, AFileWithoutDataSaysSo) {
    TempDir dir;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"empty.hex", ""}, {"end.hex", ":00000001FF\r\n"}, {"end.s", "S9030000FC\r\n"}}) {
        SCOPED_TRACE(name);
        dir.write(name, text);
        const BatchRun run = RunBatchArgs(dir, {"--strict", "--load", "@" + name});
        EXPECT_EQ(run.status, batch::kExitStepFailed);
        EXPECT_EQ(run.err, "quillon-batch: warning: " + dir.file(name) +
                               ": no data\nquillon-batch: --strict: stopped after a warning "
                               "(step 1, --load)\n");
    }
    // Data outside the window is data.
    dir.write("far.hex", IntelHexLine(0, 0x100, "01") + "\r\n");
    const BatchRun far = RunBatchArgs(dir, {"--load", "@far.hex", "--window", "0-FF"});
    EXPECT_EQ(far.err.find("no data"), std::string::npos) << far.err;
}

// --compare loads its file as --load does and tells what --load tells; two
// sides without a written byte are nothing to compare, not identical.
TEST(BatchLoadReports, ACompareLoadWarnsAsALoadDoes) {
    TempDir dir;
    dir.write("high.hex", IntelHexLine(4, 0, "0800") + "\r\n" + IntelHexLine(0, 0, "0102") +
                              "\r\n:00000001FF\r\n");
    const std::string high = dir.file("high.hex");
    const BatchRun compare = RunBatchArgs(dir, {"--compare", "@high.hex"});
    EXPECT_EQ(compare.status, batch::kExitSuccess); // 1 under --strict, as any warning
    EXPECT_EQ(compare.out, "");
    EXPECT_EQ(compare.err, "quillon-batch: warning: " + high +
                               ": 2 bytes at 08000000-08000001 outside the window "
                               "00000000-0007FFFF not loaded (--image, --window or --offset can "
                               "bring them in)\nquillon-batch: warning: " +
                               high + ": nothing to compare: neither the image nor " + high +
                               " has a written byte in 00000000-0007FFFF\n");

    // The name against the content, as a load says it.
    dir.write("srec.hex", SRecordLine(1, 0x10, "01") + "\r\n");
    const BatchRun named = RunBatchArgs(dir, {"--compare", "@srec.hex"});
    EXPECT_EQ(named.status, batch::kExitStepFailed);
    EXPECT_NE(named.err.find("(the name says Intel HEX, the content looks like S-records: --as S "
                             "reads it so)"),
              std::string::npos)
        << named.err;
}

struct DamagedRecord {
    const char* name;
    std::string file; // line 3 is damaged, line 5 too; line 4 holds data
    const char* why;
};

class BatchDamagedRecord : public ::testing::TestWithParam<DamagedRecord> {};

// A record the reader skips without using it, damaged: told once a file,
// at its line, and the load goes on.
TEST_P(BatchDamagedRecord, IsToldOnceWithItsLineAndTheLoadGoesOn) {
    TempDir dir;
    const DamagedRecord& row = GetParam();
    const std::string name = std::string(row.name) + (row.file[0] == ':' ? ".hex" : ".s");
    dir.write(name, row.file);
    const BatchRun run = RunBatchArgs(dir, {"--load", "@" + name, "--dump", "0"});
    EXPECT_EQ(run.status, batch::kExitSuccess);
    EXPECT_EQ(run.err, "quillon-batch: warning: " + dir.file(name) +
                           ":3: skipped a damaged record (" + row.why + ")\n");
    EXPECT_EQ(run.out.substr(0, 14), "00000000  5AA5") << run.out;
}

std::string Hex(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchDamagedRecord,
    ::testing::Values(
        DamagedRecord{"end_checksum",
                      Hex({":020000040000FA", ":00000001FF", ":00000001FE",
                           IntelHexLine(0, 0, "5AA5"), ":00000001FE"}),
                      "the end record's checksum is wrong"},
        DamagedRecord{"end_with_data",
                      Hex({":020000040000FA", ":00000001FF", IntelHexLine(1, 0, "00"),
                           IntelHexLine(0, 0, "5AA5"), IntelHexLine(1, 0, "00")}),
                      "the end record holds data"},
        DamagedRecord{"unknown_type",
                      Hex({":020000040000FA", ":00000001FF", IntelHexLine(7, 0, "00"),
                           IntelHexLine(0, 0, "5AA5"), ":00000001FF"}),
                      "record type 07 is unknown"},
        DamagedRecord{"segment_address_field",
                      Hex({":020000040000FA", ":00000001FF", IntelHexLine(2, 0x10, "0000"),
                           IntelHexLine(0, 0, "5AA5"), ":00000001FF"}),
                      "the 02 record's address field is not 0000"},
        DamagedRecord{"linear_address_field",
                      Hex({":020000040000FA", ":00000001FF", IntelHexLine(4, 1, "0000"),
                           IntelHexLine(0, 0, "5AA5"), ":00000001FF"}),
                      "the 04 record's address field is not 0000"},
        DamagedRecord{"s9_checksum",
                      Hex({"S00600004844521B", "S9030000FC", "S9030000FB",
                           SRecordLine(1, 0, "5AA5"), "S9030000FB"}),
                      "the S9 record's checksum is wrong"},
        DamagedRecord{"s5_count",
                      Hex({"S00600004844521B", "S5030001FB", "S5050001FB",
                           SRecordLine(1, 0, "5AA5"), "S9030000FC"}),
                      "the S5 record's count does not match its length"},
        DamagedRecord{"s0_checksum",
                      Hex({"S00600004844521B", "S9030000FC", "S00600004844521C",
                           SRecordLine(1, 0, "5AA5"), "S9030000FC"}),
                      "the S0 record's checksum is wrong"}),
    RowName());

} // namespace
} // namespace quillon::test
