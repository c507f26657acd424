// The container formats against the peers Debian has: srec_cat reads and
// writes TI-TXT, dfu-util's dfu-suffix checks and adds DFU suffixes, gcc
// compiles and links the C arrays. And a merge across formats: a UF2
// application over a HEX boot loader, exported as DFU and HEX and compared
// with the image.
#include "base/AddressText.h"
#include "compare/FileCompare.h"
#include "export/Exporter.h"
#include "load/ObjectFileLoader.h"
#include "peers/PeerTools.h"
#include "support/ContainerFiles.h"
#include "support/LoaderFixture.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Takes data through the program's own exporter and loader on one side and an outside tool on the
// other, then compares both results. The fixture holds one image state, a temporary directory and
// a message sink; googletest builds a new fixture for each test, so nothing carries over from test
// to test. A test marks what it writes in state, exports or loads a file in dir, and checks
// written ranges as well as bytes: a lost FF byte looks just like an unwritten one, so bytes alone
// would not show it.
class ContainersVsPeers : public ::testing::Test {
  protected:
    // Random bytes in scattered ranges of 00000000-0003FFFF, across 64 KiB.
    void RandomImage(unsigned seed) {
        // ASSERT in a helper leaves only the helper: after a failure here the calling test still
        // runs on.
        ASSERT_TRUE(state.NewImage(0, 0x3FFFF));
        std::mt19937 rng(seed);
        for (int r = 0; r < 12; ++r) {
            // The largest start is 3EFFF and the longest range 3000 bytes, so the last address is
            // at most 3FBB6 and the writes below need no bounds check. Ranges may overlap; the
            // later bytes then replace the earlier ones. Taking the generator's raw values, not a
            // distribution's, gives the same image for a seed with every standard library.
            const auto first = static_cast<std::int64_t>(rng() % 0x3F000);
            const std::int64_t n = 1 + static_cast<std::int64_t>(rng() % 3000);
            for (std::int64_t i = 0; i < n; ++i) {
                state.Buffer.At(first)[i] = static_cast<std::uint8_t>(rng());
            }
            state.Written.MarkWritten(first, first + n - 1, "random");
        }
    }
    // Exports the whole image, whatever range the caller set; o is a copy, so the caller can go on
    // using its own options. A failure is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value, so the path comes back even then.
    std::string Export(ExportOptions o, const std::string& name) {
        o.first = state.Buffer.First;
        o.last = state.Buffer.Last;
        const ExportPlan plan = PlanExport(state, o, dir.file(name));
        EXPECT_EQ(plan.error, "");
        const ExportResult r = WriteExport(state, plan, sink);
        EXPECT_FALSE(r.failed) << r.error;
        return dir.file(name);
    }
    // The written ranges, touching ones joined.
    static std::vector<DataRange> Ranges(const WrittenRanges& w) {
        std::vector<DataRange> out;
        for (const WrittenRange& r : w.Ranges()) {
            // Relies on the ranges coming in ascending order. 10-1F followed by 20-2F becomes
            // 10-2F, while a gap of even one byte keeps them apart. A peer reports addresses only,
            // so a border between two touching loads must not count as a difference.
            if (!out.empty() && out.back().last + 1 == r.first) {
                out.back().last = r.last;
            } else {
                out.push_back({r.first, r.last});
            }
        }
        return out;
    }

    SharedState state;
    TempDir dir;
    RecordingSink sink;
};

TEST_F(ContainersVsPeers, SrecCatReadsOurTiTxtToTheWrittenBytes) {
    QUILLON_REQUIRE_SRECORD();
    for (const unsigned seed : {1U, 2U, 3U}) {
        RandomImage(seed);
        ExportOptions o;
        o.writeAs = ExportFormat::TiTxt;
        // Seed 2 covers LF line ends, seeds 1 and 3 CR LF.
        o.lineEnd = seed == 2 ? LineEnd::Lf : LineEnd::CrLf;
        const std::string file = Export(o, "ours.txt");
        std::string error;
        // Only written bytes may be in the file, although writtenOnly is not set for this export.
        EXPECT_EQ(SrecInfoRanges(file, "-ti-txt", error), Ranges(state.Written)) << error;
        const std::optional<std::string> bytes = SrecCatWindow(file, "-ti-txt", 0, 0x3FFFF, error);
        ASSERT_TRUE(bytes) << error;
        // Unwritten bytes are FF in the image as in srec_cat's fill.
        EXPECT_EQ(FirstDifference(*bytes, ImageBytes(state.Buffer, 0, 0x3FFFF), 0), "");
    }
}

TEST_F(ContainersVsPeers, SrecCatsTiTxtLoadsHereAsItsHexDoes) {
    QUILLON_REQUIRE_SRECORD();
    RandomImage(7);
    ExportOptions o;
    o.format = ObjectFormat::IntelHex;
    // Export asks for the whole image, so this option has to keep the gaps out of the HEX file;
    // the range comparison below depends on them.
    o.writtenOnly = true;
    const std::string hex = Export(o, "in.hex");
    const std::string txt = dir.file("peer.txt");
    // srec_cat applies a format option to the file named before it: -intel to the input, -ti-txt
    // to the output.
    const ProcessResult r = RunProcess({"srec_cat", hex, "-intel", "-o", txt, "-ti-txt"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The peer's file goes into a second state, so that the source image stays intact for the
    // comparison.
    SharedState fromTxt;
    ASSERT_TRUE(fromTxt.NewImage(0, 0x3FFFF));
    fromTxt.LoadFilePath = txt;
    LoadObjectFileAs(fromTxt, sink, 0, 0x3FFFF, "peer.txt", LoadFormat::TiTxt);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Ranges(fromTxt.Written), Ranges(state.Written));
    EXPECT_EQ(FirstDifference(ImageBytes(fromTxt.Buffer, 0, 0x3FFFF),
                              ImageBytes(state.Buffer, 0, 0x3FFFF), 0),
              "");
}

TEST_F(ContainersVsPeers, DfuSuffixAcceptsEveryDfuFileWritten) {
    if (!HaveDfuSuffix()) {
        GTEST_SKIP() << "dfu-suffix (package dfu-util) is not on PATH";
    }
    RandomImage(11);
    struct Ids {
        std::uint16_t vid, pid, bcd;
        std::optional<std::string> name;
    };
    // The cases are no target name, a short one, and one of 254 characters, which with its closing
    // zero fills the 255 bytes DfuSe has for it. The last case also sets each id to the largest
    // 16-bit value.
    for (const Ids& ids : {Ids{0x0483, 0xDF11, 0x0000, std::nullopt},
                           Ids{0x1209, 0xABCD, 0x0102, std::string("Internal Flash")},
                           Ids{0xFFFF, 0xFFFF, 0xFFFF, std::string(254, 'n')}}) {
        ExportOptions o;
        o.writeAs = ExportFormat::DfuSe;
        o.dfuVendor = ids.vid;
        o.dfuProduct = ids.pid;
        o.dfuDevice = ids.bcd;
        o.dfuTargetName = ids.name;
        const std::string file = Export(o, "app.dfu");
        const ProcessResult r = RunProcess({"dfu-suffix", "-c", file});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Both output streams are searched together, so it does not matter which one the tool
        // prints to.
        const std::string text = r.out + r.err;
        EXPECT_NE(text.find("The file " + file + " contains a DFU suffix"), std::string::npos)
            << text;
        // The exit status would not show vendor and product swapped, so the printed fields are
        // compared too. For the second case the text must hold 0x0102, 0xABCD and 0x1209 in that
        // order; the DFU version 0x011A is the same for all three.
        EXPECT_NE(text.find("BCD device:\t0x" + HexDigits(ids.bcd, 4) + "\nProduct ID:\t0x" +
                            HexDigits(ids.pid, 4) + "\nVendor ID:\t0x" + HexDigits(ids.vid, 4) +
                            "\nBCD DFU:\t0x011A\n"),
                  std::string::npos)
            << text;
    }
}

TEST_F(ContainersVsPeers, AFileDfuSuffixMadeLoadsAsItsPayload) {
    if (!HaveDfuSuffix()) {
        GTEST_SKIP() << "dfu-suffix (package dfu-util) is not on PATH";
    }
    const std::string file = dir.write("plain.dfu", "\x01\x02\x03\x04\x05");
    // The option -a appends the suffix to the file in place, so the same path is loaded below.
    const ProcessResult r = RunProcess({"dfu-suffix", "-v", "1209", "-p", "0001", "-a", file});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(state.NewImage(0, 0xFF));
    state.LoadFilePath = file;
    const LoadNotes notes =
        LoadObjectFileAs(state, sink, 0x10, 0xFF, "plain.dfu", LoadFormat::DfuSe);
    EXPECT_TRUE(sink.empty());
    EXPECT_TRUE(notes.dfu.withoutPrefix);
    // A bare payload has no address of its own and goes to the start of the window: five bytes
    // from 10 end at 14. A longer range would mean that suffix bytes were loaded as data.
    EXPECT_EQ(Ranges(state.Written), (std::vector<DataRange>{{0x10, 0x14}}));
    EXPECT_EQ(ImageBytes(state.Buffer, 0x10, 0x14), "\x01\x02\x03\x04\x05");
}

// dfu-util's own packer counts the suffix in the prefix's image size (ours,
// like ST's tools, does not): its files load all the same, every element
// of every alternate setting.
TEST_F(ContainersVsPeers, DfusePacksFilesLoadWithEveryElement) {
    if (!OnPath("dfuse-pack")) {
        GTEST_SKIP() << "dfuse-pack (package dfu-util) is not on PATH";
    }
    const std::string a = dir.write("a.bin", "\x01\x02\x03\x04");
    const std::string b = dir.write("b.bin", "\xAA\xBB");
    const std::string file = dir.file("packed.dfu");
    // The @1 puts b.bin into alternate setting 1, so a loader that stopped after the first setting
    // would leave 08000800 unwritten.
    const ProcessResult r =
        RunProcess({"dfuse-pack", "-b", "0x08000000:" + a, "-b", "0x08000800@1:" + b, file});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(state.NewImage(0x08000000, 0x0800FFFF));
    state.LoadFilePath = file;
    LoadObjectFileAs(state, sink, 0x08000000, 0x0800FFFF, "packed.dfu", LoadFormat::DfuSe);
    EXPECT_TRUE(sink.empty()) << (sink.messages.empty() ? "" : sink.messages[0].detail);
    EXPECT_EQ(Ranges(state.Written),
              (std::vector<DataRange>{{0x08000000, 0x08000003}, {0x08000800, 0x08000801}}));
    EXPECT_EQ(ImageBytes(state.Buffer, 0x08000000, 0x08000003), "\x01\x02\x03\x04");
    EXPECT_EQ(ImageBytes(state.Buffer, 0x08000800, 0x08000801), "\xAA\xBB");
}

TEST_F(ContainersVsPeers, TheCFileCompilesAloneAndLinksIntoAProgramThatPrintsIt) {
    if (!OnPath("gcc")) {
        GTEST_SKIP() << "gcc is not on PATH";
    }
    ASSERT_TRUE(state.NewImage(0x08000000, 0x0800FFFF));
    const std::uint8_t a[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00};
    std::copy(std::begin(a), std::end(a), state.Buffer.At(0x08000010));
    state.Written.MarkWritten(0x08000010, 0x08000014, "a");
    state.Buffer.At(0x08000100)[0] = 0x5A;
    state.Written.MarkWritten(0x08000100, 0x08000100, "b");
    // The program declares the arrays itself, so linking proves that the names, types and external
    // linkage fit. dump prints the first four and the last two bytes; testing i + 2 >= n rather
    // than i >= n - 2 keeps the unsigned arithmetic from wrapping when n is 1.
    const std::string program = dir.write("main.c", R"(#include <stdint.h>
#include <stdio.h>
extern const uint8_t whole[];
extern const uint32_t whole_address, whole_size;
extern const uint8_t parts_0[], parts_1[];
extern const uint32_t parts_0_address, parts_0_size, parts_1_address, parts_1_size, parts_count;
static void dump(const char* name, const uint8_t* p, uint32_t at, uint32_t n) {
    printf("%s %08X %u:", name, (unsigned)at, (unsigned)n);
    for (uint32_t i = 0; i < n; ++i) {
        if (i < 4 || i + 2 >= n) {
            printf(" %02X", p[i]);
        }
    }
    printf("\n");
}
int main(void) {
    dump("whole", whole, whole_address, whole_size);
    dump("parts_0", parts_0, parts_0_address, parts_0_size);
    dump("parts_1", parts_1, parts_1_address, parts_1_size);
    printf("count %u\n", (unsigned)parts_count);
    return 0;
}
)");
    ExportOptions o;
    o.writeAs = ExportFormat::CArray;
    o.first = 0x08000010;
    o.last = 0x08000100;
    o.lineEnd = LineEnd::Lf;
    // Planned directly and not through Export, which would widen the range to the whole image.
    const ExportResult w = WriteExport(state, PlanExport(state, o, dir.file("whole.c")), sink);
    ASSERT_FALSE(w.failed);
    // The same range again, now split into one array per written range, hence parts_0, parts_1 and
    // parts_count.
    o.writtenOnly = true;
    o.symbol = "parts";
    o.lineEnd = LineEnd::CrLf;
    ASSERT_FALSE(WriteExport(state, PlanExport(state, o, dir.file("parts.c")), sink).failed);

    std::vector<std::string> objects;
    for (const char* c : {"whole.c", "parts.c"}) {
        const std::string object = dir.file(std::string(c) + ".o");
        // Compiling with -c shows that each file stands without the program, and -Werror makes any
        // warning fail the test.
        const ProcessResult r = RunProcess({"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror",
                                            "-pedantic", "-c", dir.file(c), "-o", object});
        ASSERT_EQ(r.status, 0) << c << ": " << r.err;
        objects.push_back(object);
    }
    const std::string exe = dir.file("print");
    ProcessResult r = RunProcess({"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", program,
                                  objects[0], objects[1], "-o", exe});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunProcess({exe});
    ASSERT_EQ(r.status, 0) << r.err;
    // 08000010 to 08000100 is F1, or 241, bytes: five written, 235 unwritten ones as FF, and the
    // final 5A. The last two printed are therefore FF 5A.
    EXPECT_EQ(r.out, "whole 08000010 241: DE AD BE EF FF 5A\n"
                     "parts_0 08000010 5: DE AD BE EF 00\n"
                     "parts_1 08000100 1: 5A\n"
                     "count 2\n");
}

// The objects' name comes from the file's: names that C, <stdint.h> or a
// program's main already take must still give a file that compiles.
TEST_F(ContainersVsPeers, TheCFileCompilesWhateverItsNameIs) {
    if (!OnPath("gcc")) {
        GTEST_SKIP() << "gcc is not on PATH";
    }
    ASSERT_TRUE(state.NewImage(0, 0xFF));
    state.Buffer.At(0x10)[0] = 0x5A;
    state.Written.MarkWritten(0x10, 0x10, "a");
    // int is a keyword, uint8_t and int16_t are types, INT8_MAX and SIZE_MAX are macros the
    // preprocessor would replace, and the last name starts with a digit and holds a space. An
    // object called main only draws a warning from gcc, which -Werror turns into a failure.
    for (const char* name :
         {"main.c", "int.c", "uint8_t.c", "int16_t.c", "INT8_MAX.c", "SIZE_MAX.c", "2nd stage.c"}) {
        ExportOptions o;
        o.writeAs = ExportFormat::CArray;
        o.first = 0;
        o.last = 0xFF;
        const std::string file = dir.file(name);
        const ExportResult w = WriteExport(state, PlanExport(state, o, file), sink);
        ASSERT_FALSE(w.failed) << name << ": " << w.error;
        const ProcessResult r = RunProcess(
            {"gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-c", file, "-o", file + ".o"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
}

// A boot loader from a HEX file and an application from a UF2 file in one
// image; exported as DFU and as HEX, each file compares equal with it, and
// srec_cat reads the HEX to the same bytes.
TEST_F(ContainersVsPeers, Uf2ApplicationOverAHexBootLoaderExportedAsDfuAndHex) {
    ASSERT_TRUE(state.NewImage(0x10000000, 0x1003FFFF));
    // The type 04 record sets the upper address half to 1000. Each data byte then equals its
    // offset, such as 23 at 10000023, so a misplaced byte shows.
    std::string boot = IntelHexLine(4, 0, "1000") + "\n";
    for (unsigned r = 0; r < 16; ++r) {
        std::string data;
        for (unsigned k = 0; k < 16; ++k) {
            data += HexDigits(r * 16 + k, 2);
        }
        boot += IntelHexLine(0, r * 16, data) + "\n";
    }
    boot += ":00000001FF\n";
    std::vector<Uf2TestBlock> blocks;
    blocks.reserve(8);
    // Eight blocks of 256 bytes fill 10001000-100017FF, each with its own value from A0 to A7, so
    // swapped blocks would show.
    for (int i = 0; i < 8; ++i) {
        blocks.push_back({static_cast<std::uint32_t>(0x10001000 + 256 * i),
                          std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(0xA0 + i)),
                          0x2000, 0xE48BFF56});
    }
    state.LoadFilePath = dir.write("boot.hex", boot);
    LoadObjectFile(state, sink, state.Buffer.First, state.Buffer.Last, "boot.hex");
    // The second load goes into the same state and must leave the boot loader's bytes and range in
    // place.
    state.LoadFilePath = dir.write("app.uf2", Uf2File(blocks));
    LoadObjectFileAs(state, sink, state.Buffer.First, state.Buffer.Last, "app.uf2",
                     LoadFormat::Uf2);
    ASSERT_TRUE(sink.empty());
    EXPECT_EQ(Ranges(state.Written),
              (std::vector<DataRange>{{0x10000000, 0x100000FF}, {0x10001000, 0x100017FF}}));

    ExportOptions o;
    o.writeAs = ExportFormat::DfuSe;
    const std::string dfu = Export(o, "merged.dfu");
    // The options are reused, so writeAs is emptied to let format choose HEX.
    o.writeAs.reset();
    o.format = ObjectFormat::IntelHex;
    o.writtenOnly = true;
    const std::string hex = Export(o, "merged.hex");
    // The DFU file is compared with its format given, the HEX file with none. Both pairs spell out
    // the optional because a braced list needs elements of one type.
    for (const auto& [file, as] : {std::pair{dfu, std::optional(LoadFormat::DfuSe)},
                                   std::pair{hex, std::optional<LoadFormat>()}}) {
        FileCompareRequest request;
        request.path = file;
        request.name = file.substr(file.rfind('/') + 1);
        request.windowFirst = state.Buffer.First;
        request.windowLast = state.Buffer.Last;
        request.as = as;
        FileCompare compared;
        ASSERT_TRUE(CompareWithFile(state, sink, request, compared)) << file;
        EXPECT_TRUE(compared.result.totals.Identical()) << file;
    }
    // A missing tool only drops its own check from here on, since the comparisons above need no
    // peer.
    if (HaveDfuSuffix()) {
        EXPECT_EQ(RunProcess({"dfu-suffix", "-c", dfu}).status, 0);
    }
    if (HaveSrecord()) {
        std::string error;
        const std::optional<std::string> bytes =
            SrecCatWindow(hex, kSrecIntel, 0x10000000, 0x1003FFFF, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(
            FirstDifference(*bytes, ImageBytes(state.Buffer, 0x10000000, 0x1003FFFF), 0x10000000),
            "");
    }
}

} // namespace
} // namespace quillon::test
