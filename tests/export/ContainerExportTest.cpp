// Exports as UF2, DfuSe, TI-TXT and C arrays: the exact layout of small
// files, what the plan takes and refuses, and every file read back.
#include "base/AddressText.h"
#include "export/Exporter.h"
#include "support/ContainerFiles.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Holds an image of 64 KiB and the steps the tests share: Put stores and marks bytes, As makes the
// options, Run plans and writes the file, and Text reads it back for comparison with the expected
// layout.
class ContainerExport : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(state.NewImage(0, 0xFFFF)); }
    // The bytes must not be empty, as the last address marked is address + size - 1, and they must
    // fit in the image.
    void Put(std::int64_t address, const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
        state.Written.MarkWritten(address, address + static_cast<std::int64_t>(bytes.size()) - 1,
                                  "test");
    }
    static ExportOptions As(ExportFormat f, std::int64_t first, std::int64_t last) {
        ExportOptions o;
        o.writeAs = f;
        o.first = first;
        o.last = last;
        return o;
    }
    // The plan stays in the member, so a test can look at its warnings after the call; the next
    // Run replaces it. The checks are EXPECT ones because the ASSERT forms cannot be used in a
    // function that returns a value.
    ExportResult Run(const ExportOptions& o, const std::string& name) {
        plan = PlanExport(state, o, dir.file(name));
        EXPECT_EQ(plan.error, "");
        ExportResult result = WriteExport(state, plan, sink);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_TRUE(sink.empty());
        return result;
    }
    std::string Text(const std::string& name) const { return ReadFileBytes(dir.file(name)); }
    // The image's bytes first..first+n-1, unwritten ones included.
    std::vector<std::uint8_t> ImageBytes(std::int64_t first, std::int64_t n) const {
        // The two pointers select the vector's range constructor, so this copies n bytes; they are
        // not taken as a list of two elements.
        return {state.Buffer.At(first), state.Buffer.At(first) + n};
    }

    SharedState state;
    TempDir dir;
    RecordingSink sink;
    ExportPlan plan;
};

TEST_F(ContainerExport, Uf2WritesOnlyTheBlocksThatHoldAWrittenByteWithTheImagesBytes) {
    Put(0x10FE, {1, 2, 3, 4}); // across the 256-byte block boundary at 1100
    Put(0x3000, {9});
    state.Buffer.At(0x1050)[0] = 0x77; // changed, not written: still the image's
    // The four bytes at 10FE to 1101 touch the blocks at 1000 and 1100, and the one at 3000 a
    // third. Blocks between them hold nothing written and are left out.
    Run(As(ExportFormat::Uf2, 0, 0xFFFF), "app.uf2");
    EXPECT_TRUE(Text("app.uf2") == Uf2File({{0x1000, ImageBytes(0x1000, 256), 0, 0},
                                            {0x1100, ImageBytes(0x1100, 256), 0, 0},
                                            {0x3000, ImageBytes(0x3000, 256), 0, 0}}));
    // Without a family the plan still goes ahead, but with one warning.
    ASSERT_EQ(plan.warnings.size(), 1u);
    EXPECT_NE(plan.warnings[0].find("RP2040's and RP2350's"), std::string::npos);

    // With a family: its flag and ID in every block. Bytes of a block
    // outside the export range are FF, and --to moves the blocks.
    ExportOptions o = As(ExportFormat::Uf2, 0x10FF, 0x10FF);
    o.family = 0xE48BFF56;
    // The first address of the range goes to this one, so 10FF lands at 10000000 and not at an
    // offset of FF within its block.
    o.to = 0x10000000;
    Run(o, "one.uf2");
    std::vector<std::uint8_t> payload(256, 0xFF);
    // Put stored 1 at 10FE and 2 at 10FF; the 2 is the one byte in the range and now opens the
    // block.
    payload[0] = 2;
    EXPECT_TRUE(Text("one.uf2") == Uf2File({{0x10000000, payload, 0x2000, 0xE48BFF56}}));
    EXPECT_TRUE(plan.warnings.empty());
}

// The first 256 bytes are a block like any other.
TEST_F(ContainerExport, Uf2WritesTheBlockAtAddressZero) {
    Put(0x0, {1, 2});
    Put(0x100, {3});
    Run(As(ExportFormat::Uf2, 0, 0xFFFF), "low.uf2");
    EXPECT_TRUE(Text("low.uf2") == Uf2File({{0x0, ImageBytes(0x0, 256), 0, 0},
                                            {0x100, ImageBytes(0x100, 256), 0, 0}}));
}

TEST_F(ContainerExport, DfuSeHoldsOneElementPerWrittenRangeAndTheSuffixDfuUtilComputes) {
    Put(0x1000, {1, 2, 3});
    Put(0x1003, {4}); // touching: one element
    Put(0x2000, {5, 6});
    ExportOptions o = As(ExportFormat::DfuSe, 0, 0xFFFF);
    Run(o, "app.dfu");
    // With no options set, the target has alternate setting 0 and no name.
    EXPECT_TRUE(Text("app.dfu") ==
                DfuSeFile({{0, std::nullopt, {{0x1000, {1, 2, 3, 4}}, {0x2000, {5, 6}}}}}));

    o.dfuVendor = 0x1209;
    o.dfuProduct = 0x0001;
    o.dfuDevice = 0x0200;
    o.dfuAlt = 2;
    o.dfuTargetName = "Internal Flash";
    o.to = 0x08000000;
    // The range now starts at the second element, so 2000 is what moves to 08000000 and the bytes
    // at 1000 are left out.
    o.first = 0x2000;
    Run(o, "named.dfu");
    EXPECT_TRUE(Text("named.dfu") ==
                DfuSeFile({{2, "Internal Flash", {{0x08000000, {5, 6}}}}}, 0x1209, 0x0001, 0x0200));
}

TEST_F(ContainerExport, TiTxtWritesAnAddressLineForEveryRangeAndSixteenBytesALine) {
    // Eighteen bytes are one full line of sixteen and a rest of two.
    std::vector<std::uint8_t> bytes(18);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    Put(0x0123, bytes);
    Put(0x8000, {0x0F});
    ExportOptions o = As(ExportFormat::TiTxt, 0, 0xFFFF);
    Run(o, "app.txt");
    // CR LF is the line end when none is chosen. The address has four digits here, and five below,
    // where 12345 needs them.
    EXPECT_EQ(Text("app.txt"), "@0123\r\n"
                               "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF\r\n"
                               "B0 B1\r\n"
                               "@8000\r\n"
                               "0F\r\n"
                               "q\r\n");
    o.lineEnd = LineEnd::Lf;
    o.first = 0x8000;
    o.to = 0x12345;
    Run(o, "lf.txt");
    EXPECT_EQ(Text("lf.txt"), "@12345\n0F\nq\n");
}

TEST_F(ContainerExport, CArrayOfTheRangeOrOneArrayPerWrittenRange) {
    Put(0x10, {0x00, 0xAB});
    Put(0x20, {0x01});
    // From 10 to 21 is 18 bytes. The array covers the whole range, so the addresses never written
    // between the two Puts, and 21 after them, appear as FF.
    ExportOptions o = As(ExportFormat::CArray, 0x10, 0x21);
    o.lineEnd = LineEnd::Lf;
    // No symbol is given, so it is made from the file name: the last extension goes, and the
    // hyphen and the inner dot become underscores.
    Run(o, "boot-loader.v2.c");
    EXPECT_EQ(Text("boot-loader.v2.c"),
              "#include <stdint.h>\n"
              "\n"
              "const uint8_t boot_loader_v2[18] = {\n"
              "    0x00, 0xAB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, "
              "0xFF, 0xFF, 0xFF,\n"
              "    0x01, 0xFF,\n"
              "};\n"
              "const uint32_t boot_loader_v2_address = 0x00000010u;\n"
              "const uint32_t boot_loader_v2_size = 18u;\n");

    // Now each written range has its own numbered array with its address and size, the unwritten
    // bytes between them are absent, and a count closes the file.
    o.writtenOnly = true;
    o.symbol = "fw";
    o.lineEnd = LineEnd::CrLf;
    Run(o, "parts.c");
    EXPECT_EQ(Text("parts.c"), "#include <stdint.h>\r\n"
                               "\r\n"
                               "const uint8_t fw_0[2] = {\r\n"
                               "    0x00, 0xAB,\r\n"
                               "};\r\n"
                               "const uint32_t fw_0_address = 0x00000010u;\r\n"
                               "const uint32_t fw_0_size = 2u;\r\n"
                               "\r\n"
                               "const uint8_t fw_1[1] = {\r\n"
                               "    0x01,\r\n"
                               "};\r\n"
                               "const uint32_t fw_1_address = 0x00000020u;\r\n"
                               "const uint32_t fw_1_size = 1u;\r\n"
                               "\r\n"
                               "const uint32_t fw_count = 2u;\r\n");
}

TEST(CSymbols, FromTheFileNameAndAsGiven) {
    // The directory and the last extension are dropped, and characters that C does not allow
    // become underscores. A leading digit gets an underscore before it, a reserved name one after
    // it. In ".c" the dot begins the name, so nothing is cut off there.
    EXPECT_EQ(CSymbolFor("dir.x/app.c"), "app");
    EXPECT_EQ(CSymbolFor("my fw-1.2.c"), "my_fw_1_2");
    EXPECT_EQ(CSymbolFor("2nd.c"), "_2nd");
    EXPECT_EQ(CSymbolFor("int.c"), "int_");
    EXPECT_EQ(CSymbolFor(".c"), "_c");
    EXPECT_EQ(CSymbolFor("main.c"), "main_");
    EXPECT_EQ(CSymbolFor("int16_t.c"), "int16_t_");
    // These lie close to reserved names without being one, such as INT8_MAXIMUM beside INT8_MAX,
    // so a test by prefix alone would refuse too much.
    for (const char* good : {"_fw2", "uint8", "int_t", "SIZE_MIN", "INT8_MAXIMUM", "mainly"}) {
        EXPECT_TRUE(IsCSymbol(good)) << good;
    }
    // Keywords, and the names the file's own <stdint.h> and a program's
    // main take.
    for (const char* bad : {"", "2fw", "fw-2", "static", "_Bool", "uint8_t", "f\xC3\xA9", "main",
                            "int16_t", "uint_least8_t", "intptr_t", "uintmax_t", "INT8_MAX",
                            "UINT_FAST32_MAX", "UINT32_C", "SIZE_MAX", "WCHAR_MIN"}) {
        EXPECT_FALSE(IsCSymbol(bad)) << bad;
    }
}

// Several ranges, one of them relocated past 64 KiB, read back by our own
// readers through --verify.
TEST_F(ContainerExport, EveryReadBackFormatVerifies) {
    Put(0x0005, {1, 2, 3});
    Put(0x0100, std::vector<std::uint8_t>(700, 0x3C));
    Put(0xFFFE, {7, 8});
    for (const ExportFormat f : {ExportFormat::Uf2, ExportFormat::DfuSe, ExportFormat::TiTxt}) {
        ExportOptions o = As(f, 0, 0xFFFF);
        o.verify = true;
        // Address 0 goes to 0800FF00, so the first range ends up at 0800FF05 and the second at
        // 08010000, on the other side of a 64 KiB boundary.
        o.to = 0x0800FF00;
        // Set for all three formats; the two that have no use for a family still plan without an
        // error.
        o.family = 0x57755A57;
        const ExportResult r = Run(o, std::string("v.") + ExportFormatName(f));
        ASSERT_EQ(r.verified.size(), 1u) << ExportFormatName(f);
        // 3 + 700 + 2 = 705 written bytes. The number is the same for UF2, although its blocks
        // also carry the unwritten bytes around them.
        EXPECT_NE(r.verified[0].find("verified 705 bytes"), std::string::npos) << r.verified[0];
    }
}

// Text of more than one buffer is formatted a piece at a time: the pieces
// stand in their order and the lines run on across them.
TEST(ContainerExportLarge, TextOfManyPiecesStandsInOrder) {
    SharedState state;
    // 5 MiB of data, where the fixture's image has 64 KiB; as text it is several times longer
    // still.
    constexpr std::int64_t kSize = std::int64_t{5} << 20;
    ASSERT_TRUE(state.NewImage(0, kSize - 1));
    std::uint32_t x = 1;
    // A fixed sequence that wraps at 32 bits, so the bytes are the same in each run. Varied bytes
    // matter here: with a constant fill, pieces in the wrong order would look right.
    for (std::int64_t i = 0; i < kSize; ++i) {
        x = x * 1103515245U + 12345U;
        state.Buffer.At(i)[0] = static_cast<std::uint8_t>(x >> 16);
    }
    state.Written.MarkWritten(0, kSize - 1, "test");
    TempDir dir;
    RecordingSink sink;
    ExportOptions o;
    o.first = 0;
    o.last = kSize - 1;
    o.lineEnd = LineEnd::Lf;
    o.writeAs = ExportFormat::TiTxt;
    o.verify = true;
    ExportResult r = WriteExport(state, PlanExport(state, o, dir.file("big.txt")), sink);
    ASSERT_EQ(r.verified.size(), 1u) << r.error;
    o.writeAs = ExportFormat::CArray;
    // A C file is not read back and a plan that asks for it is refused, so this file is compared
    // with a text built here.
    o.verify = false;
    r = WriteExport(state, PlanExport(state, o, dir.file("big.c")), sink);
    ASSERT_FALSE(r.failed);
    std::string expected = "#include <stdint.h>\n\nconst uint8_t big[5242880] = {\n";
    for (std::int64_t i = 0; i < kSize; ++i) {
        // The first of sixteen values brings the indent and the others a single space. The size is
        // a multiple of 16, so the loop also ends the last line, and the closing brace can follow
        // at once.
        expected += (i % 16 == 0 ? "    0x" : " 0x") + HexDigits(state.Buffer.At(i)[0], 2) + ",";
        if (i % 16 == 15) {
            expected += "\n";
        }
    }
    expected +=
        "};\nconst uint32_t big_address = 0x00000000u;\nconst uint32_t big_size = 5242880u;\n";
    EXPECT_TRUE(ReadFileBytes(dir.file("big.c")) == expected);
}

// One row of the table below: options that a plan must refuse, and words that its error has to
// contain.
struct PlanRefusal {
    std::string name;
    ExportOptions options;
    std::string error; // a part of it
};

// Starts from options that cover the whole image, so a row states just what it changes. The
// parameter is a plain function pointer, which the lambdas convert to because they capture
// nothing.
ExportOptions With(ExportFormat f, void (*change)(ExportOptions&)) {
    ExportOptions o;
    o.writeAs = f;
    o.first = 0;
    o.last = 0xFFFF;
    change(o);
    return o;
}

// Takes the parameter interface beside the fixture, which is already a Test; deriving from
// TestWithParam as well would bring in a second Test base.
class ContainerPlanRefusal : public ContainerExport,
                             public ::testing::WithParamInterface<PlanRefusal> {};

TEST_P(ContainerPlanRefusal, IsRefusedWithWhy) {
    // One written byte, so that the other rows are not refused for lack of data. The row that
    // expects that refusal starts its range at 20, past this byte.
    Put(0x10, {1});
    // Planned directly, because Run expects a plan without an error.
    const ExportPlan p = PlanExport(state, GetParam().options, dir.file("x"));
    EXPECT_NE(p.error.find(GetParam().error), std::string::npos) << p.error;
    // A refused plan names no files.
    EXPECT_TRUE(p.files.empty());
}

// The numeric rows sit just past their limits: a target name of 255 characters where 254 are
// allowed, and an alternate setting of 256, one more than a byte holds.
INSTANTIATE_TEST_SUITE_P(
    Table, ContainerPlanRefusal,
    ::testing::Values(
        PlanRefusal{"symbol_not_identifier",
                    With(ExportFormat::CArray, [](ExportOptions& o) { o.symbol = "9lives"; }),
                    "\"9lives\" is not a C identifier"},
        PlanRefusal{"symbol_keyword",
                    With(ExportFormat::CArray, [](ExportOptions& o) { o.symbol = "register"; }),
                    "or is a C keyword"},
        PlanRefusal{"c_verify",
                    With(ExportFormat::CArray, [](ExportOptions& o) { o.verify = true; }),
                    "a C file is not read back"},
        PlanRefusal{"target_name_255",
                    With(ExportFormat::DfuSe,
                         [](ExportOptions& o) { o.dfuTargetName = std::string(255, 'n'); }),
                    "at most 254"},
        PlanRefusal{"alt_256", With(ExportFormat::DfuSe, [](ExportOptions& o) { o.dfuAlt = 256; }),
                    "alternate setting 256"},
        PlanRefusal{"nothing_written",
                    With(ExportFormat::TiTxt, [](ExportOptions& o) { o.first = 0x20; }),
                    "nothing is written in 00000020-0000FFFF"}),
    RowName());

} // namespace
} // namespace quillon::test
