// ELF files the linker makes, loaded as objcopy -O ihex writes them, and
// damaged ones refused whole.
#include "compare/ImageCompare.h"
#include "load/LoadOutcomeText.h"
#include "load/ObjectFileLoader.h"
#include "support/ElfFiles.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Code and constants in flash, initialised data kept in RAM but loaded
// after them in flash, two sections without contents, one section far up.
constexpr std::string_view kSource = R"(
.text
.globl _start
_start:
.byte 1,2,3,4,5,6,7,8,9
.section .rodata,"a"
.ascii "hello"
.data
.long 0x11223344
.bss
.space 64
.section .noinit,"aw",@nobits
.space 16
.section .empty,"a"
.section .far,"a"
.byte 0xAA,0xBB
)";
constexpr std::string_view kScript = R"(
MEMORY {
  FLASH (rx) : ORIGIN = 0x1000, LENGTH = 0x10000
  RAM (rwx) : ORIGIN = 0x40000, LENGTH = 0x1000
  FAR (rx) : ORIGIN = 0x7F000, LENGTH = 0x100
}
SECTIONS {
  .text : { *(.text) } > FLASH
  .rodata : { *(.rodata) } > FLASH
  .data : { *(.data) } > RAM AT > FLASH
  .bss (NOLOAD) : { *(.bss) } > RAM
  .noinit (NOLOAD) : { *(.noinit) } > RAM
  .empty : { *(.empty) } > FLASH
  .far : { *(.far) } > FAR
}
)";

class ElfLoadTest : public LoaderFixture {
  protected:
    void SetUp() override {
        LoaderFixture::SetUp();
        if (!HaveElfTools()) {
            GTEST_SKIP() << "as, ld and objcopy (package binutils) are not on PATH";
        }
    }

    std::string Build(int bits) {
        return BuildElf(dir, "app" + std::to_string(bits) + ".elf", kSource, kScript, bits);
    }

    LoadNotes LoadAs(const std::string& path, std::optional<LoadFormat> as,
                     std::int64_t windowFirst = 0, std::int64_t windowLast = 0x7FFFF,
                     std::int64_t offset = 0) {
        state.LoadFilePath = path;
        state.LoadOffset = offset;
        return LoadObjectFileAs(state, sink, windowFirst, windowLast, "app.elf", as);
    }

    // The ELF file loaded here against objcopy's HEX file of it, both with
    // the same window and offset.
    CompareResult AgainstObjcopy(const std::string& elf, const std::string& hex,
                                 std::int64_t windowFirst = 0, std::int64_t windowLast = 0x7FFFF,
                                 std::int64_t offset = 0) {
        SharedState other;
        EXPECT_TRUE(other.NewImage(0, 0x7FFFF));
        other.LoadFilePath = hex;
        other.LoadOffset = offset;
        RecordingSink otherSink;
        LoadObjectFile(other, otherSink, windowFirst, windowLast, "app.hex");
        EXPECT_TRUE(otherSink.empty());
        notes = LoadAs(elf, LoadFormat::Elf, windowFirst, windowLast, offset);
        EXPECT_TRUE(sink.empty()) << DescribeMessage(sink.messages[0]);
        EXPECT_FALSE(state.Written.Ranges().empty());
        return CompareImages(state.Buffer, state.Written, other.Buffer, other.Written, {});
    }
    // The same bytes written, and no others.
    void ExpectLoadsAsObjcopyWrites(const std::string& elf, const std::string& hex,
                                    std::int64_t windowFirst = 0, std::int64_t windowLast = 0x7FFFF,
                                    std::int64_t offset = 0) {
        const CompareResult r = AgainstObjcopy(elf, hex, windowFirst, windowLast, offset);
        EXPECT_TRUE(r.totals.Identical()) << r.ranges[0].first;
    }

    LoadNotes notes;
};

TEST_F(ElfLoadTest, LoadsTheBytesObjcopyWritesForEitherClassAndByteOrder) {
    for (const int bits : {32, 64}) {
        SCOPED_TRACE(bits);
        const std::string elf = Build(bits);
        ASSERT_FALSE(elf.empty());
        const std::string hex = ObjcopyToHex(elf);
        ASSERT_FALSE(hex.empty());
        ExpectLoadsAsObjcopyWrites(elf, hex);
        // .data at its load address right after .rodata, not at 40000.
        EXPECT_EQ(Hex(0x100E, 4), "44332211");
        EXPECT_EQ(Hex(0x7F000, 2), "AABB");
        state.ClearImage();
        // Only what the window holds, moved by the offset.
        ExpectLoadsAsObjcopyWrites(elf, hex, 0x1100, 0x7FFFF, 0x100);
        state.ClearImage();
        ExpectLoadsAsObjcopyWrites(elf, hex, 0, 0x1FFF, -0x1000);
        state.ClearImage();

        // The same headers in big-endian order place the same bytes; objcopy
        // reads the file as a generic big-endian ELF file.
        const std::string big =
            dir.write("big" + std::to_string(bits) + ".elf", ToBigEndian(ReadFileBytes(elf)));
        ExpectLoadsAsObjcopyWrites(big, hex);
        const std::string bigHex = ObjcopyToHex(big);
        if (!bigHex.empty()) {
            EXPECT_EQ(ReadFileBytes(bigHex), ReadFileBytes(hex));
        }
        state.ClearImage();
    }
}

TEST_F(ElfLoadTest, EachSectionIsASourceOfItsOwn) {
    const std::string elf = Build(64);
    ASSERT_FALSE(elf.empty());
    LoadAs(elf, LoadFormat::Elf);
    ASSERT_TRUE(sink.empty());
    std::vector<std::string> names;
    for (const WrittenRange& r : state.Written.Ranges()) {
        names.push_back(state.Written.Source(r.source).name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{elf + " .text", elf + " .rodata", elf + " .data",
                                               elf + " .far"}));
}

// Where the rule by name and content takes a file for binary, an ELF file
// is noticed; asked for, each format is what is used.
TEST_F(ElfLoadTest, TheRuleLoadsAnElfFileAsBinaryAndSaysSo) {
    const std::string elf = Build(32);
    ASSERT_FALSE(elf.empty());
    EXPECT_TRUE(LoadAs(elf, std::nullopt).elfLoadedAsBinary);
    EXPECT_EQ(Hex(0, 4), "7F454C46");
    state.ClearImage();
    EXPECT_FALSE(LoadAs(elf, LoadFormat::Binary).elfLoadedAsBinary);
    const std::string hex = dir.write("x.elf", ":0100000041BE\n:00000001FF\n");
    EXPECT_FALSE(LoadAs(hex, std::nullopt).elfLoadedAsBinary);
    EXPECT_EQ(Hex(0, 1), "41");
    LoadAs(hex, LoadFormat::Binary);
    EXPECT_EQ(Hex(0, 2), "3A30");
    LoadAs(dir.write("y.elf", SRecordLine(1, 0x10, "5A") + "\n"), LoadFormat::SRecord);
    EXPECT_EQ(Hex(0x10, 1), "5A");
    EXPECT_TRUE(sink.empty());
}

// How linkers other than ld's usual scripts place sections, made with ld
// all the same.

// Initialised data with its RAM address kept in the flash segment's file
// bytes (as Keil's armlink does): it goes where the segment puts it, after
// the code, which is where objcopy, going by the section address, does not.
TEST_F(ElfLoadTest, ASectionGoesWhereItsSegmentsFileBytesPutIt) {
    const std::string elf = BuildElf(dir, "rw.elf", R"(
.text
.globl _start
_start:
.byte 1,2,3,4,5,6,7,8
.data
.long 0x11223344
)",
                                     R"(
MEMORY { FLASH (rx) : ORIGIN = 0x1000, LENGTH = 0x10000
         RAM (rwx) : ORIGIN = 0x40000, LENGTH = 0x1000 }
PHDRS { flash PT_LOAD; }
SECTIONS {
  .text : { *(.text) } > FLASH :flash
  .data : { *(.data) } > RAM AT > FLASH :flash
}
)",
                                     32);
    ASSERT_FALSE(elf.empty());
    const std::string hex = ObjcopyToHex(elf);
    ASSERT_FALSE(hex.empty());
    const CompareResult r = AgainstObjcopy(elf, hex);
    EXPECT_EQ(Hex(0x1000, 12), "010203040506070844332211");
    EXPECT_TRUE(notes.warnings.empty());
    // The one difference from objcopy's file.
    ASSERT_EQ(r.ranges.size(), 2U);
    EXPECT_EQ(r.ranges[0].kind, DifferenceKind::OnlyInImage);
    EXPECT_EQ(r.ranges[0].first, 0x1008);
    EXPECT_EQ(r.ranges[0].last, 0x100B);
    EXPECT_EQ(r.ranges[1].kind, DifferenceKind::OnlyInFile);
    EXPECT_EQ(r.ranges[1].first, 0x40000);
    EXPECT_EQ(r.ranges[1].last, 0x40003);
}

// A section with contents that the linker left in no segment goes to its
// own address, as objcopy puts it, with a word.
TEST_F(ElfLoadTest, ASectionInNoSegmentGoesToItsOwnAddressWithAWarning) {
    const std::string elf = BuildElf(dir, "none.elf", R"(
.text
.globl _start
_start:
.byte 1,2,3,4
.section .extra,"a"
.byte 0xEE,0xFF
)",
                                     R"(
PHDRS { text PT_LOAD; }
SECTIONS {
  .text 0x1000 : { *(.text) } :text
  .extra 0x3000 : { *(.extra) } :NONE
}
)",
                                     64);
    ASSERT_FALSE(elf.empty());
    const std::string hex = ObjcopyToHex(elf);
    ASSERT_FALSE(hex.empty());
    ExpectLoadsAsObjcopyWrites(elf, hex);
    EXPECT_EQ(Hex(0x3000, 2), "EEFF");
    ASSERT_EQ(notes.warnings.size(), 1U);
    EXPECT_EQ(LoadWarningText("none.elf", notes.warnings[0]),
              "none.elf: section .extra is in no load segment; placed at its own address 00003000");
}

// Physical addresses all 0 stand for none only in several segments; one
// segment linked AT(0) is loaded at 0. objcopy places both so.
TEST_F(ElfLoadTest, PhysicalAddressZeroIsUnsetOnlyInSeveralSegments) {
    constexpr std::string_view kTwo = R"(
.text
.globl _start
_start:
.byte 1,2,3,4
.data
.byte 5,6
)";
    const std::string one = BuildElf(dir, "one.elf", kTwo, R"(
SECTIONS { .text 0x2000 : AT(0) { *(.text) } /DISCARD/ : { *(.data) } }
)",
                                     32);
    const std::string two = BuildElf(dir, "two.elf", kTwo, R"(
PHDRS { t PT_LOAD AT(0); d PT_LOAD AT(0); }
SECTIONS { .text 0x2000 : { *(.text) } :t .data 0x8000 : { *(.data) } :d }
)",
                                     32);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    ExpectLoadsAsObjcopyWrites(one, ObjcopyToHex(one));
    EXPECT_EQ(Hex(0, 4), "01020304");
    state.ClearImage();
    ExpectLoadsAsObjcopyWrites(two, ObjcopyToHex(two));
    EXPECT_EQ(Hex(0x2000, 4), "01020304");
    EXPECT_EQ(Hex(0x8000, 2), "0506");
}

// A section at 2^62 or above lies beyond every image: counted with the
// bytes outside the window.
TEST_F(ElfLoadTest, ASectionFarUpIsCountedOutsideTheWindow) {
    const std::string elf = BuildElf(dir, "far.elf", R"(
.text
.globl _start
_start:
.byte 1,2,3,4
.section .far,"a"
.byte 0xAA,0xBB
)",
                                     R"(
PHDRS { text PT_LOAD; far PT_LOAD; }
SECTIONS {
  .text 0x1000 : { *(.text) } :text
  .far 0x4000000000000000 : { *(.far) } :far
}
)",
                                     64);
    ASSERT_FALSE(elf.empty());
    notes = LoadAs(elf, LoadFormat::Elf, 0, 0x7FFFF, 0x100);
    ASSERT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x1100, 4), "01020304");
    EXPECT_EQ(OutsideText(notes), "2 bytes at 4000000000000100-4000000000000101 outside the "
                                  "window 00000000-0007FFFF");
}

struct Damage {
    const char* name;
    // Changes the bytes of a good ELF64 file.
    void (*apply)(std::string& elf);
    const char* detail; // a part of the message's detail
};

template <typename T> void Put(std::string& b, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        b[at + i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}
std::uint64_t Get(const std::string& b, std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;) {
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    }
    return v;
}
// The offset of section header i of an ELF64 file.
std::size_t Section(const std::string& b, std::size_t i) {
    return Get(b, 40, 8) + i * 64;
}

class ElfDamageTest : public ElfLoadTest, public ::testing::WithParamInterface<Damage> {};

// Nothing is placed and nothing marked written when any part is damaged.
TEST_P(ElfDamageTest, FailsWithAFormatErrorAndLoadsNothing) {
    const std::string elf = Build(64);
    ASSERT_FALSE(elf.empty());
    std::string bytes = ReadFileBytes(elf);
    GetParam().apply(bytes);
    const std::string path = dir.write("bad.elf", bytes);
    LoadAs(path, LoadFormat::Elf);
    const Message& m = sink.only();
    EXPECT_EQ(m.kind, MessageKind::FormatError);
    EXPECT_EQ(m.text, "Format Error");
    EXPECT_EQ(m.file, path);
    EXPECT_NE(m.detail.find(GetParam().detail), std::string::npos) << m.detail;
    EXPECT_TRUE(state.Failed());
    EXPECT_TRUE(state.Written.Ranges().empty());
    EXPECT_TRUE(WrittenRuns().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, ElfDamageTest,
    ::testing::Values(
        Damage{"empty", [](std::string& b) { b.clear(); }, "empty"},
        Damage{"inside_the_header", [](std::string& b) { b.resize(40); }, "ELF"},
        Damage{"not_elf", [](std::string& b) { b = ":00000001FF\n"; }, "not an ELF file"},
        Damage{"truncated_in_the_sections", [](std::string& b) { b.resize(0x1004); },
               "past the end of the file"},
        Damage{"relocatable", [](std::string& b) { Put<std::uint16_t>(b, 16, 1); }, "relocatable"},
        Damage{"no_load_segment",
               [](std::string& b) {
                   for (std::size_t i = 0; i < Get(b, 56, 2); ++i) {
                       Put<std::uint32_t>(b, Get(b, 32, 8) + i * 56, 0); // PT_NULL
                   }
               },
               "no load segment"},
        Damage{"segment_past_the_end",
               [](std::string& b) { Put<std::uint64_t>(b, Get(b, 32, 8) + 32, 0x100000); },
               "segment 0 runs past the end"},
        Damage{"section_offset_past_the_end",
               [](std::string& b) { Put<std::uint64_t>(b, Section(b, 1) + 24, 0x7FFFFFFF); },
               "section .text runs past the end"},
        Damage{"sections_overlap",
               [](std::string& b) {
                   // .rodata's bytes said to start at .text's: the same load address.
                   Put<std::uint64_t>(b, Section(b, 2) + 24, Get(b, Section(b, 1) + 24, 8));
                   Put<std::uint64_t>(b, Section(b, 2) + 16, Get(b, Section(b, 1) + 16, 8));
               },
               "overlap"},
        Damage{"cut_inside_the_section_header_table",
               [](std::string& b) { b.resize(Section(b, 1) + 10); },
               "the section headers run past the end of the file"},
        Damage{"section_headers_past_the_end",
               [](std::string& b) { Put<std::uint64_t>(b, 40, b.size() - 10); }, "section"}),
    RowName());

} // namespace
} // namespace quillon::test
