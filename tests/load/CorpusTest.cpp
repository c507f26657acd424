// Every real file of the shared corpus loads, or fails with the message its
// defect deserves; files with LF line ends load exactly like their CR LF twins.
#include "load/ObjectFileLoader.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quillon::test {
namespace {

// One file and the range to load it into. Both addresses are inclusive and serve as the image's
// bounds and as the load window.
struct CorpusCase {
    const char* file;
    std::int64_t imageFirst;
    std::int64_t imageLast;
    // Empty means the load must succeed without a message.
    std::optional<MessageKind> failure; // with line 1
};

constexpr std::int64_t kDefaultLast = 0x7FFFF;

// A file may be listed again with another range: rx72n_boot_loader.mot is loaded once into the top
// 1 MiB of the 32-bit address space and once into the lowest 16 MiB.
const CorpusCase kCases[] = {
    {"optiboot_atmega328.hex", 0, kDefaultLast, {}},
    {"optiboot_atmega1280.hex", 0, kDefaultLast, {}},
    {"stk500boot_v2_mega2560.hex", 0, kDefaultLast, {}},
    {"Mega2560-prod-firmware-2011-06-29.hex", 0, kDefaultLast, {}},
    {"Arduino-usbserial-atmega16u2-Uno-Rev3.hex", 0, kDefaultLast, {}},
    {"Caterina-Leonardo.hex", 0, kDefaultLast, {}},
    {"stm32f103_hid_bootloader.hex", 0x08000000, 0x0800FFFF, {}},
    {"pic18f47q43-curiosity-hpc-demo-code.X.production.hex", 0, 0x30FFFF, {}},
    {"nano33ble_bootloader.hex", 0, kDefaultLast, {}},
    {"bgm220p_bootloader-storage-internal-single-512k.hex", 0, kDefaultLast, {}},
    {"mc6809_combined.hex", 0, kDefaultLast, {}},
    {"bincopy_empty_main.hex", 0x00400000, 0x0060FFFF, {}},
    {"bincopy_in_blank_lines.hex", 0, kDefaultLast, MessageKind::FormatError},
    {"demoprog_stm32f091.srec", 0x08000000, 0x0800FFFF, {}},
    {"demoprog_s32k118.srec", 0, kDefaultLast, {}},
    {"demoprog_xmc1400.srec", 0x10000000, 0x1000FFFF, {}},
    {"demoprog_s12g128.abs.sx", 0, kDefaultLast, {}},
    {"demoprog_tc275.srec", 0x80000000, 0x801FFFFF, {}},
    {"rx72n_boot_loader.mot", 0xFFF00000, 0xFFFFFFFF, {}},
    {"rx72n_boot_loader.mot", 0, 0x00FFFFFF, {}},
    {"signed-bootloader.s37", 0, kDefaultLast, {}},
    {"nvm3_data_init.s37", 0, kDefaultLast, {}},
    {"float09.s19", 0, kDefaultLast, {}},
    {"mondeb.s19", 0, kDefaultLast, {}},
    {"bincopy_empty_main.s19", 0x00400000, 0x0060FFFF, {}},
    {"evkbimxrt1050_iled_blinky_sdram.s19", 0x80000000, 0x8000FFFF, {}},
    {"bincopy_non_sorted_segments.s19", 0, kDefaultLast, {}},
    // Starts with a blank line: its first byte is LF, so the content rule
    // chooses binary and the whole file lands at the window start.
    {"bincopy_in_blank_lines.s19", 0, kDefaultLast, {}},
    {"bincopy_bad_crc.s19", 0x00400000, 0x0040FFFF, MessageKind::SumError},
};

class Corpus : public ::testing::TestWithParam<CorpusCase> {
  protected:
    // A skip in SetUp keeps the test body from running, so the body may assume the corpus is
    // there.
    void SetUp() override {
        if (SharedDir().empty()) {
            GTEST_SKIP() << "../shared/corpus is not beside this checkout";
        }
    }

    // Loads path (named name) into a fresh image of the case's range.
    SharedState LoadInto(const std::string& path, const std::string& name, RecordingSink& sink) {
        const CorpusCase& c = GetParam();
        SharedState state;
        EXPECT_TRUE(CreateImage(state.Buffer, c.imageFirst, c.imageLast));
        state.LoadFilePath = path;
        // The name is passed apart from the path because its extension can choose the format, as
        // the renamed file at the end shows.
        LoadObjectFile(state, sink, c.imageFirst, c.imageLast, name);
        return state;
    }
};

// Drops the CR of a CR LF pair and replaces the LF by end, so a file that already has CR LF gets
// no doubled CR. A CR not followed by LF is kept.
std::string WithLineEnds(const std::string& text, const char* end) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n') {
            out += end;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_P(Corpus, LoadsWithTheExpectedVerdict) {
    const CorpusCase& c = GetParam();
    const std::string path = (SharedDir() / "corpus" / c.file).string();
    RecordingSink sink;
    SharedState state = LoadInto(path, c.file, sink);
    if (c.failure) {
        ASSERT_EQ(sink.messages.size(), 1U);
        EXPECT_EQ(sink.messages[0].kind, *c.failure);
        EXPECT_EQ(sink.messages[0].line, 1);
        EXPECT_EQ(state.ErrorFlag, -1);
        return;
    }
    EXPECT_TRUE(sink.empty()) << (sink.empty() ? "" : DescribeMessage(sink.messages[0]));
    EXPECT_EQ(state.ErrorFlag, 0);
    std::int64_t written = 0;
    for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
        // Data bytes of FF look blank and are missed, so this is a lower bound. It is needed
        // because records outside the window are skipped without a message, and an empty sink
        // alone would not show that something landed.
        written += state.Buffer.Bytes[i] != 0xFF;
    }
    EXPECT_GT(written, 0);
    const std::string text = ReadFileBytes(path);
    // Without an LF there is no line end to swap. The blank-line .s19 file loads as binary, where
    // line ends are themselves image bytes, so its twin would differ.
    if (text.find('\n') == std::string::npos || std::string(c.file).ends_with("blank_lines.s19")) {
        return;
    }
    // The same file with the other kind of line end loads to the same image.
    TempDir dir;
    const bool hasCr = text.find('\r') != std::string::npos;
    // The twin keeps the file name, so the name leads to the same choice of format for both.
    const std::string twin = dir.write(c.file, WithLineEnds(text, hasCr ? "\n" : "\r\n"));
    RecordingSink twinSink;
    SharedState twinState = LoadInto(twin, c.file, twinSink);
    EXPECT_TRUE(twinSink.empty());
    // Both images are made from the same case, so the size of one holds for the other.
    EXPECT_EQ(std::memcmp(state.Buffer.Bytes.data(), twinState.Buffer.Bytes.data(),
                          static_cast<std::size_t>(state.Buffer.Size)),
              0);
}

// Test names may hold just letters, digits and underscores: the first case becomes
// 0_optiboot_atmega328_hex. The index keeps the names of a file listed twice apart.
INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(kCases), [](const auto& p) {
    std::string name = std::to_string(p.index) + "_" + p.param.file;
    for (char& ch : name) {
        // isalnum is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

// The same bytes load as binary under their .s19 name in the table. Here the path is unchanged and
// just the name given to the loader ends in .s, which selects S-records, so the blank first line
// is an error.
TEST(CorpusRenamed, BlankLineSRecordFileNamedDotSIsAFormatError) {
    if (SharedDir().empty()) {
        GTEST_SKIP() << "../shared/corpus is not beside this checkout";
    }
    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0, 0x7FFFF));
    state.LoadFilePath = (SharedDir() / "corpus" / "bincopy_in_blank_lines.s19").string();
    RecordingSink sink;
    LoadObjectFile(state, sink, 0, 0x7FFFF, "bincopy_in_blank_lines.s");
    EXPECT_EQ(sink.only().kind, MessageKind::FormatError);
    EXPECT_EQ(sink.only().line, 1);
}

} // namespace
} // namespace quillon::test
