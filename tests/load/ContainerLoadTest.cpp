// UF2, DfuSe and TI-TXT files loaded by explicit choice: the bytes where the
// format puts them, the choices of family and alternate setting, and damaged
// files refused whole.
#include "base/AddressText.h"
#include "base/ThreadPool.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "records/Uf2Families.h"
#include "steps/StepReplay.h"
#include "support/ContainerFiles.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"
#include "support/TuningGuard.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Loads small UF2, DfuSe and TI-TXT files, built in memory and written to the fixture's directory,
// and compares the image, the written ranges, the notes and the messages with what each format
// calls for. LoadAs carries a test from content to loaded state, and Hex and Ranges read the
// result back. The refusal tables run through ExpectRefusedWhole, which wants one message and an
// untouched image. ContainerChunks loads the same content on one thread and over a pool and
// compares the two outcomes. Bytes supplies the payloads: n rising values from first, wrapping to
// 00 after FF.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

class ContainerLoad : public LoaderFixture {
  protected:
    // The loader takes the path and the offset from the state, so both are set before the call.
    // The offset is set on each call, so one test step's offset does not reach the next. The image
    // is not cleared: a second LoadAs adds to what the first one placed, which the reload test
    // relies on.
    LoadNotes LoadAs(std::string_view name, std::string_view content, LoadChoice choice,
                     std::int64_t windowFirst = 0, std::int64_t windowLast = 0x7FFFF,
                     std::int64_t offset = 0) {
        state.LoadFilePath = dir.write(name, content);
        state.LoadOffset = offset;
        return LoadObjectFileWith(state, sink, windowFirst, windowLast, name, choice);
    }
    // The written ranges, joined where they touch.
    std::vector<std::pair<std::int64_t, std::int64_t>> Ranges() const {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        for (const WrittenRange& r : state.Written.Ranges()) {
            // Compares only with the range added last, so it joins neighbours that follow each
            // other in the list. 1000-10FF followed by 1100-12DB gives 1000-12DB, while a gap of
            // one byte keeps two entries. The tests can thus state the covered addresses without
            // fixing how many ranges the loader recorded for them.
            if (!out.empty() && out.back().second + 1 == r.first) {
                out.back().second = r.last;
            } else {
                out.emplace_back(r.first, r.last);
            }
        }
        return out;
    }
    // Neither a family nor an alternate setting is asked for, so nothing is left out on account of
    // either.
    static LoadChoice As(LoadFormat f) { return LoadChoice{f, std::nullopt, std::nullopt}; }
    // The count is asserted first because the checks after it read the one message. A failed
    // ASSERT leaves this helper only; the calling test goes on. The image's written bytes and the
    // record of ranges are checked separately, since a load could leave a trace in either.
    void ExpectRefusedWhole(MessageKind kind, const std::string& detailPart) {
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.only().kind, kind);
        EXPECT_NE(sink.only().detail.find(detailPart), std::string::npos) << sink.only().detail;
        EXPECT_TRUE(state.Failed());
        EXPECT_TRUE(WrittenRuns().empty()) << "a refused file placed bytes";
        EXPECT_TRUE(state.Written.Ranges().empty());
    }
};

// --- UF2 ---

TEST_F(ContainerLoad, Uf2PlacesEachPayloadAtItsTargetAndSkipsBlocksNotForMainFlash) {
    // Each entry is target address, payload, flags and family. Flag 0x2000 says that the family
    // field holds a family ID, and 0x0001 that the block is not for main flash.
    const std::string file = Uf2File({
        {0x1000, Bytes(256, 0x00), 0x2000, 0xE48BFF56},
        {0x1100, Bytes(476, 0x10), 0x2000, 0xE48BFF56}, // the largest payload a block holds
        {0x3000, Bytes(16, 0xA0), 0x0001, 0},           // not main flash
        {0x4000, {}, 0, 0},                             // no payload
    });
    const LoadNotes notes = LoadAs("app.uf2", file, As(LoadFormat::Uf2));
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x1000, 4), "00010203");
    EXPECT_EQ(Hex(0x1100, 2), "1011");
    // The payload's values wrap: 0x10 + 475 is 491, or 0x1EB, and the cast keeps EB. This is the
    // last byte of the largest payload, so a block cut short by one would show here.
    EXPECT_EQ(Hex(0x1100 + 475, 1), HexDigits(static_cast<std::uint8_t>(0x10 + 475), 2));
    // The first block ends at 10FF and the second starts at 1100, so they join into one range up
    // to 12DB. The blocks at 3000 and 4000 must leave no range at all.
    EXPECT_EQ(Ranges(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{0x1000, 0x1100 + 475}}));
    EXPECT_EQ(notes.uf2.notMainFlash, 1);
    EXPECT_EQ(notes.uf2.families, (std::vector<std::uint32_t>{0xE48BFF56}));
    // Only placed bytes count: the 16 bytes of the skipped block are not in the 732.
    EXPECT_EQ(notes.loaded, 256 + 476);
}

TEST_F(ContainerLoad, Uf2WithSeveralFamiliesLoadsAllOrOnlyTheOneAskedFor) {
    const std::string file = Uf2File({
        {0x1000, Bytes(4, 1), 0x2000, 0xE48BFF59}, // RP2350 Arm
        {0x1000, Bytes(4, 9), 0x2000, 0xE48BFF5A}, // RP2350 RISC-V, the same address
        {0x2000, Bytes(4, 5), 0, 0},               // no family
    });
    LoadNotes notes = LoadAs("both.uf2", file, {LoadFormat::Uf2, 0xE48BFF5A, std::nullopt});
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x1000, 4), "090A0B0C");
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0x1000, 0x1003}}));
    // Asking for one family also leaves out the block that names none, so the two skipped blocks
    // are the one for E48BFF59 and the one at 2000. The list of families still names both that the
    // file holds, not just the one loaded.
    EXPECT_EQ(notes.uf2.otherFamily, 2);
    EXPECT_EQ(notes.uf2.families, (std::vector<std::uint32_t>{0xE48BFF59, 0xE48BFF5A}));
    EXPECT_EQ(notes.uf2.withoutFamily, 1);
    ASSERT_EQ(state.Steps.steps().size(), 1u);
    EXPECT_EQ(std::get<LoggedLoad>(state.Steps.steps()[0]).family, 0xE48BFF5Au);

    // A fresh state rather than a second load into the first one, whose bytes at 1000 would add
    // overlaps of their own and spoil the count below.
    SharedState all;
    ASSERT_TRUE(all.NewImage(0, 0x7FFFF));
    all.LoadFilePath = state.LoadFilePath;
    RecordingSink allSink;
    notes = LoadObjectFileWith(all, allSink, 0, 0x7FFFF, "both.uf2", As(LoadFormat::Uf2));
    EXPECT_EQ(notes.uf2.otherFamily, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.Buffer.At(0x2000)), 4),
              std::string("\x05\x06\x07\x08", 4));
    // The second family's block over the first's: the later one wins, and
    // it is an overlap (other bytes).
    EXPECT_EQ(all.Buffer.At(0x1000)[0], 9);
    // Four bytes differ, 01 to 04 under 09 to 0C, yet the count is 1: it goes by overlapping
    // stretch, not by byte.
    EXPECT_EQ(all.Written.OverlapCount(), 1u);
}

// Reload Files makes the image again from its steps: the family and the
// alternate setting are part of them.
TEST_F(ContainerLoad, AReloadReadsTheSameFamilyAndAlternateAgain) {
    state.Steps.Start(0, 0x7FFFF);
    // Both blocks target 10, so the byte there tells which family was read: 01 for the one asked
    // for. A replay that lost the family would load both and leave 02, the later block's byte.
    LoadAs("both.uf2", Uf2File({{0x10, {1}, 0x2000, 0xE48BFF59}, {0x10, {2}, 0x2000, 0xE48BFF5A}}),
           {LoadFormat::Uf2, 0xE48BFF59, std::nullopt});
    LoadAs("app.dfu",
           DfuSeFile({{0, std::nullopt, {{0x20, {3}}}}, {7, std::nullopt, {{0x20, {4}}}}}),
           {LoadFormat::DfuSe, std::nullopt, 7});
    ASSERT_EQ(Hex(0x10, 1) + Hex(0x20, 1), "0104");
    // A copy taken before the replay, so that the last check can tell whether replaying changed
    // the log.
    const std::vector<LoggedStep> steps = state.Steps.steps();
    // EE is in neither file, so finding 0104 afterwards shows that the replay wrote these bytes
    // again.
    state.Buffer.At(0x10)[0] = 0xEE;
    state.Buffer.At(0x20)[0] = 0xEE;
    EXPECT_TRUE(ReplaySteps(state, sink).complete());
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x10, 1) + Hex(0x20, 1), "0104");
    EXPECT_EQ(state.Steps.steps(), steps);
}

TEST_F(ContainerLoad, Uf2DuplicateBlocksWithEqualBytesAreNoOverlap) {
    // Two identical blocks at one address. Writing the same bytes twice is not counted, unlike the
    // two families above, whose bytes differ.
    const std::string file =
        Uf2File({{0x1000, Bytes(256, 7), 0, 0}, {0x1000, Bytes(256, 7), 0, 0}});
    LoadAs("dup.uf2", file, As(LoadFormat::Uf2));
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(state.Written.OverlapCount(), 0u);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0x1000, 0x10FF}}));
}

TEST_F(ContainerLoad, Uf2ThroughWindowAndOffset) {
    const std::string file = Uf2File({{0x08000000, Bytes(256, 0), 0, 0}});
    // The offset is applied before the window: 08000000 moves to 0, so the block covers 00 to FF,
    // and the window starting at 80 then cuts off its first 0x80 bytes. The payload counts up from
    // 0, so the byte at 80 is 80, which shows that the kept half was not shifted.
    const LoadNotes notes =
        LoadAs("app.uf2", file, As(LoadFormat::Uf2), 0x80, 0x7FFFF, -0x08000000);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0x80, 0xFF}}));
    EXPECT_EQ(Hex(0x80, 1), "80");
    EXPECT_EQ(notes.outside.count, 0x80u);
}

// One row of the UF2 and DfuSe refusal tables. The file is held whole, as bytes, so a row can be a
// damaged good file or a string made by hand.
struct Refusal {
    std::string name;
    std::string file;
    std::string detail; // a part of the detail
};

// Makes three good blocks and overwrites four bytes at a file offset, little-endian. A block takes
// 512 bytes, so the offset is 512 times the block's number plus the place in the block: 1024 + 16
// is the payload size of block 2. The file's length does not change, so the damaged field is the
// only thing wrong.
std::string Uf2Damaged(std::size_t at, std::uint32_t value) {
    std::string f = Uf2File(
        {{0x1000, Bytes(16, 0), 0, 0}, {0x1100, Bytes(16, 0), 0, 0}, {0x1200, Bytes(16, 0), 0, 0}});
    std::string word;
    PutLe(word, value, 4);
    f.replace(at, 4, word);
    return f;
}

class Uf2Refusal : public ContainerLoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Uf2Refusal, FailsWithTheBlockAndPlacesNothing) {
    LoadAs("bad.uf2", GetParam().file, As(LoadFormat::Uf2));
    ExpectRefusedWhole(MessageKind::FormatError, GetParam().detail);
}

// Within a block, offset 4 is the second start magic, 16 the payload size and 508 the end magic.
// Damage sits in block 1 or 2, so the good blocks before it must not be placed either. Blocks are
// numbered from 0: one stray byte after a single good block is reported as block 1 at 512. In
// past_address_space, 32 bytes from FFFFFFF0 would end at 10000000F, where only 16 still fit.
INSTANTIATE_TEST_SUITE_P(
    Table, Uf2Refusal,
    ::testing::Values(
        Refusal{"start_magic", Uf2Damaged(1024 + 4, 0x12345678), "block 2 at byte offset 1024"},
        Refusal{"end_magic", Uf2Damaged(512 + 508, 0), "block 1 at byte offset 512: no UF2 end"},
        Refusal{"payload_477", Uf2Damaged(1024 + 16, 477), "477 bytes; a block holds at most 476"},
        Refusal{"past_address_space", Uf2File({{0xFFFFFFF0, Bytes(32, 0), 0, 0}}),
                "32 bytes at FFFFFFF0 run past FFFFFFFF"},
        Refusal{"file_container", Uf2File({{0, Bytes(16, 0), 0x1000, 0}}), "file container"},
        Refusal{"size_not_512", Uf2File({{0x1000, Bytes(16, 0), 0, 0}}) + "x",
                "not a multiple of 512: block 1 at byte offset 512 is cut short"},
        Refusal{"empty", "", "the file is empty"}),
    RowName());

// --- DfuSe ---

TEST_F(ContainerLoad, DfuSePlacesEveryElementOfEveryTargetOrOnlyThoseOfOneAlternate) {
    // Each target is its alternate setting, an optional name and its elements, each an address
    // with bytes. Target 0 has two elements and target 1 has one.
    const std::string file = DfuSeFile({
        {0, "Internal Flash", {{0x1000, Bytes(8, 0)}, {0x2000, Bytes(4, 0x20)}}},
        {1, std::nullopt, {{0x3000, Bytes(2, 0x30)}}},
    });
    LoadNotes notes = LoadAs("app.dfu", file, As(LoadFormat::DfuSe));
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{
                            {0x1000, 0x1007}, {0x2000, 0x2003}, {0x3000, 0x3001}}));
    EXPECT_EQ(Hex(0x1000, 8), "0001020304050607");
    EXPECT_EQ(notes.dfu.alternates, (std::vector<int>{0, 1}));

    // Loads the same file into a state of its own, so the ranges seen below come from alternate 1
    // alone.
    SharedState one;
    ASSERT_TRUE(one.NewImage(0, 0x7FFFF));
    one.LoadFilePath = state.LoadFilePath;
    RecordingSink oneSink;
    notes = LoadObjectFileWith(one, oneSink, 0, 0x7FFFF, "app.dfu",
                               {LoadFormat::DfuSe, std::nullopt, 1});
    EXPECT_TRUE(oneSink.empty());
    EXPECT_EQ(one.Written.Ranges().size(), 1u);
    EXPECT_EQ(one.Written.Ranges()[0].first, 0x3000);
    // Counts targets, not elements: target 0 is one, though two elements were left out with it.
    EXPECT_EQ(notes.dfu.otherTargets, 1);
    EXPECT_EQ(std::get<LoggedLoad>(one.Steps.steps()[0]).alt, 1);
}

TEST_F(ContainerLoad, DfuWithASuffixAndNoPrefixLoadsItsPayloadAsBinary) {
    // Without the prefix the file gives no addresses, so the payload starts at the window's first
    // address plus the offset: 100 + 10 is 110. The range ends at 112, after the three payload
    // bytes, so the suffix is not loaded with them.
    const LoadNotes notes = LoadAs("plain.dfu", DfuSuffixed("\x11\x22\x33"), As(LoadFormat::DfuSe),
                                   0x100, 0x7FFFF, 0x10);
    EXPECT_TRUE(sink.empty());
    EXPECT_TRUE(notes.dfu.withoutPrefix);
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0x110, 0x112}}));
    EXPECT_EQ(Hex(0x110, 3), "112233");
}

TEST_F(ContainerLoad, DfuSuffixWithAWrongCrcIsASumErrorThatSaysBothValues) {
    std::string file = DfuSeFile({{0, std::nullopt, {{0x1000, Bytes(8, 0)}}}});
    // The CRC covers everything up to its own four bytes at the end of the file. It is worked out
    // before the damage so that the message's expected value can be compared with it.
    const std::uint32_t right = DfuSuffixCrc(std::string_view(file).substr(0, file.size() - 4));
    // Flips the lowest bit of the stored CRC, whose low byte comes first, so the value found is
    // the right one XOR 1. The contents stay good, and the failure is a sum error rather than a
    // format error.
    file[file.size() - 4] ^= 1;
    LoadAs("bad.dfu", file, As(LoadFormat::DfuSe));
    ExpectRefusedWhole(MessageKind::SumError,
                       "expected " + HexDigits(right, 8) + ", found " + HexDigits(right ^ 1, 8));
}

// A file with one target of one element, damaged at byte at, its CRC made
// right again so that the table is what is refused.
std::string DfuDamaged(std::size_t at, std::string_view bytes) {
    std::string f = DfuSeFile({{0, std::nullopt, {{0x1000, Bytes(8, 0)}}}});
    // Replaces as many bytes as it takes out, so the offsets of the layout given below still hold
    // after the damage.
    f.replace(at, bytes.size(), bytes);
    std::string crc;
    PutLe(crc, DfuSuffixCrc(std::string_view(f).substr(0, f.size() - 4)), 4);
    f.replace(f.size() - 4, 4, crc);
    return f;
}

// A 32-bit field as the file stores it, low byte first: 300 becomes 2C 01 00 00. The DfuSe rows
// use it to overwrite sizes and counts.
std::string Le32Text(std::uint32_t v) {
    std::string s;
    PutLe(s, v, 4);
    return s;
}

class DfuRefusal : public ContainerLoad, public ::testing::WithParamInterface<Refusal> {};

// The good target holds 16 bytes of elements, an 8-byte header and 8 bytes of data. The rows
// saying 17 and 9 therefore go just one byte too far, the first in the target's size and the
// second in the element's. With two targets said, the second would have to start at 301, where the
// suffix already begins.
TEST_P(DfuRefusal, FailsWithTheByteOffsetAndPlacesNothing) {
    LoadAs("bad.dfu", GetParam().file, As(LoadFormat::DfuSe));
    ExpectRefusedWhole(MessageKind::FormatError, GetParam().detail);
}

// Layout of the file: prefix 0-10, target 11-284 (its size at 277, its
// element count at 281), element header 285-292, bytes 293-300, suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, DfuRefusal,
    ::testing::Values(
        Refusal{"no_suffix", std::string("DfuSe\x01") + std::string(20, '\0'), "no DFU suffix"},
        Refusal{"version_2", DfuDamaged(5, "\x02"), "DfuSe version 2 at byte offset 5"},
        Refusal{"image_size", DfuDamaged(6, Le32Text(300)), "at byte offset 6 gives the size 300"},
        Refusal{"target_signature", DfuDamaged(11, "Tarxet"),
                "target 0 at byte offset 11 does not start with \"Target\""},
        Refusal{"target_size_too_large", DfuDamaged(277, Le32Text(17)),
                "gives 17 bytes of elements"},
        Refusal{"element_past_target", DfuDamaged(289, Le32Text(9)),
                "element 0 of target 0 at byte offset 285 gives 9 bytes"},
        Refusal{"elements_end_early", DfuDamaged(281, Le32Text(0)),
                "its 0 elements end at byte offset 285"},
        Refusal{"two_targets_said", DfuDamaged(10, "\x02"),
                "target 1 at byte offset 301 is cut short"},
        Refusal{"empty", "", "the file is empty"}),
    RowName());

// --- TI-TXT ---

TEST_F(ContainerLoad, TiTxtInAnyCaseAndLineEndWithBlankLinesTabsAndNoEnd) {
    // Mixes CRLF, LF and a lone CR as line ends, addresses of four and eight digits, and both
    // cases of hex digits. The last section starts at an odd address and runs from 2FFF into 3000.
    const std::string file = "@1000\r\n"
                             "01 02 03\r\n"
                             "\r\n"
                             "0a\t0B  0c\n"
                             "@00002000\r"
                             "ff\r\n"
                             "   \n"
                             "@2FfF\n"
                             "EE DD"; // no q: read to the end
    LoadAs("app.txt", file, As(LoadFormat::TiTxt));
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x1000, 6), "0102030A0B0C");
    EXPECT_EQ(Ranges(), (std::vector<std::pair<std::int64_t, std::int64_t>>{
                            {0x1000, 0x1005}, {0x2000, 0x2000}, {0x2FFF, 0x3000}}));
    EXPECT_EQ(Hex(0x2FFF, 2), "EEDD");
    // The lines that wrote them, for the Memory Map and the overlaps.
    EXPECT_EQ(state.Written.Ranges()[0].firstLine, 2u);
    EXPECT_EQ(state.Written.Ranges()[0].lastLine, 4u);
}

TEST_F(ContainerLoad, TiTxtEndsAtQAndLaterAddressesOverwriteEarlierOnes) {
    // The second section goes back into the first, so AA replaces the 02 at 11 and counts as one
    // overlap. Blank lines after the q are allowed; the refusal table has the cases with text
    // there.
    LoadAs("app.txt", "@10\n01 02 03 04\n@11\nAA\nq\n\n", As(LoadFormat::TiTxt));
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x10, 4), "01AA0304");
    EXPECT_EQ(state.Written.OverlapCount(), 1u);
}

struct TiRefusal {
    std::string name;
    std::string file;
    // The line the message must name, counted from 1 with blank lines included.
    std::int64_t line;
    std::string detail;
};

class TiTxtRefusal : public ContainerLoad, public ::testing::WithParamInterface<TiRefusal> {};

TEST_P(TiTxtRefusal, FailsAtTheLineAndPlacesNothing) {
    LoadAs("bad.txt", GetParam().file, As(LoadFormat::TiTxt));
    ExpectRefusedWhole(MessageKind::FormatError, GetParam().detail);
    EXPECT_EQ(sink.only().line, GetParam().line);
}

// Columns count from 1: in "01 ABC 03" the bad word starts at column 4. Words end at blanks, not
// at commas, so "12,34" is refused as one word. 100000000 is the first address that needs more
// than 32 bits. Three bytes from FFFFFFFE would end at 100000000, and that fault is reported at
// the @ line, not at the data line.
INSTANTIATE_TEST_SUITE_P(
    Table, TiTxtRefusal,
    ::testing::Values(
        TiRefusal{"data_before_address", "\n01 02\n@1000\n03\n", 2,
                  "data before the first @ address line"},
        TiRefusal{"three_digits", "@1000\n01 02\n01 ABC 03\n", 3,
                  "column 4: \"ABC\" is not a byte of two hex digits"},
        TiRefusal{"one_digit", "@1000\n0 12\n", 2, "\"0\" is not a byte"},
        TiRefusal{"not_hex", "@1000\n12 G0\n", 2, "\"G0\" is not a byte"},
        TiRefusal{"comma", "@1000\n12,34\n", 2, "\"12,34\" is not a byte"},
        TiRefusal{"address_empty", "@1000\n12\n@\n", 3, "an @ line without an address"},
        TiRefusal{"address_not_hex", "@10X0\n12\n", 1, "column 4: the @ line's address"},
        TiRefusal{"address_over_32_bits", "@100000000\n12\n", 1, "does not fit in 32 bits"},
        TiRefusal{"text_after_q_line", "@1000\n12\nq\n\n34\n", 5,
                  "text after the q that ends the file"},
        TiRefusal{"text_after_q_same_line", "@1000\n12\nq 34\n", 3,
                  "text after the q that ends the file"},
        TiRefusal{"past_address_space", "@FFFFFFFE\n01 02 03\n", 1,
                  "3 bytes from FFFFFFFE run past FFFFFFFF"}),
    RowName());

// --- the parallel reading of large files ---

// The same file read on one thread and spread over the chunks of a pool:
// the same bytes, ranges, overlaps and messages.
class ContainerChunks : public ContainerLoad {
  protected:
    // Everything the two ways of reading must agree on, copied out because the state and the sink
    // last only for one Load.
    struct Outcome {
        std::string image;
        std::vector<WrittenRange> ranges;
        std::uint64_t overlaps = 0;
        std::vector<std::string> messages;
        std::vector<std::int64_t> lines;
    };
    // The tuning is reached by reference and outlives this call, while the pool put into it is a
    // local. The guard is therefore made before the first change, and the pool after it, so that
    // the pool is destroyed first.
    Outcome Load(const std::string& content, LoadFormat f, bool parallel) {
        TuningGuard guard;
        ThreadPool pool(3);
        ParallelTextTuning& t = ParallelTextSettings();
        if (parallel) {
            // The lowest threshold and a single required processor, so that neither a small file
            // nor a machine with few cores falls back to reading on one thread.
            t.threshold = 1;
            t.minProcessors = 1;
            t.pool = &pool;
        } else {
            // 2^40 is far beyond the size of the contents used here, so this run stays on one
            // thread.
            t.threshold = std::int64_t{1} << 40;
        }
        SharedState s;
        EXPECT_TRUE(s.NewImage(0, 0x3FFFFF));
        s.LoadFilePath = dir.write("big", content);
        RecordingSink out;
        // The window is narrower than the image at both ends. The file name is the same in both
        // runs, so messages that contain it can be compared as they are.
        LoadObjectFileWith(s, out, 0x100, 0x3FFF00, "big", As(f));
        Outcome o;
        // The whole 4 MiB image, not just the written ranges, so a stray byte anywhere shows as a
        // difference.
        o.image.assign(reinterpret_cast<const char*>(s.Buffer.At(0)), 0x400000);
        o.ranges = s.Written.Ranges();
        o.overlaps = s.Written.OverlapCount();
        for (const Message& m : out.messages) {
            o.messages.push_back(DescribeMessage(m));
            o.lines.push_back(m.line);
        }
        return o;
    }
    void ExpectSameBothWays(const std::string& content, LoadFormat f) {
        const Outcome a = Load(content, f, false);
        const Outcome b = Load(content, f, true);
        // Compared as a truth value so that a failure does not print two strings of 4 MiB.
        EXPECT_TRUE(a.image == b.image);
        EXPECT_EQ(a.ranges.size(), b.ranges.size());
        // Unequal sizes are reported above without ending the test, so the loop must stop at the
        // shorter list.
        for (std::size_t i = 0; i < std::min(a.ranges.size(), b.ranges.size()); ++i) {
            EXPECT_EQ(a.ranges[i].first, b.ranges[i].first);
            EXPECT_EQ(a.ranges[i].last, b.ranges[i].last);
            EXPECT_EQ(a.ranges[i].firstLine, b.ranges[i].firstLine);
            EXPECT_EQ(a.ranges[i].lastLine, b.ranges[i].lastLine);
        }
        EXPECT_EQ(a.overlaps, b.overlaps);
        EXPECT_EQ(a.messages, b.messages);
        EXPECT_EQ(a.lines, b.lines);
    }
};

// One section of 16-byte lines, each 49 characters with its CRLF, so 20000 lines come to about 980
// KB. The first value rises by 7 from line to line, so a line placed one too early or too late
// changes the image. No q is written, which lets callers add further sections or a fault behind
// it.
std::string BigTiTxt(int lines, std::int64_t address) {
    std::string text = "@" + HexDigits(static_cast<std::uint64_t>(address), 8) + "\r\n";
    for (int i = 0; i < lines; ++i) {
        for (int k = 0; k < 16; ++k) {
            text += HexDigits(static_cast<std::uint8_t>(i * 7 + k), 2);
            text += k < 15 ? " " : "\r\n";
        }
    }
    return text;
}

TEST_F(ContainerChunks, TiTxtOverManyChunksAsOnOneThread) {
    // About 1.2 MB: five chunks, a second section, a line far longer than a
    // chunk's reach (read on one thread then), a fault in a late chunk.
    const std::string big = BigTiTxt(20000, 0x1000) + BigTiTxt(5000, 0x200000);
    ExpectSameBothWays(big + "q\r\n", LoadFormat::TiTxt);
    // 200000 digits without a blank are one word, and not a byte of two digits, so this very long
    // line is also a faulty one.
    ExpectSameBothWays(big + "@300000\n" + std::string(200000, '1') + "\n", LoadFormat::TiTxt);
    std::string longLine = "@300000\n";
    // The same kind of overlong line, but a valid one: 300000 characters that place 100000 bytes.
    for (int i = 0; i < 100000; ++i) {
        longLine += "5A ";
    }
    ExpectSameBothWays(big + longLine + "\n", LoadFormat::TiTxt);
    ExpectSameBothWays(big + "01 0\n", LoadFormat::TiTxt);
    // Sections that meet: placed in file order.
    ExpectSameBothWays(big + BigTiTxt(100, 0x1000), LoadFormat::TiTxt);
}

TEST_F(ContainerChunks, Uf2OverManyChunksAsOnOneThread) {
    std::vector<Uf2TestBlock> blocks;
    blocks.reserve(2000);
    // 2000 blocks that touch, filling 1000 to 7DFFF from a file of about 1 MB. Each block starts
    // with its own number modulo 256, so neighbouring blocks never hold the same bytes.
    for (int i = 0; i < 2000; ++i) {
        blocks.push_back({static_cast<std::uint32_t>(0x1000 + 256 * i),
                          Bytes(256, static_cast<std::uint8_t>(i)), 0, 0});
    }
    ExpectSameBothWays(Uf2File(blocks), LoadFormat::Uf2);
    // Blocks that meet others in another chunk, and a damaged one late.
    std::vector<Uf2TestBlock> again = blocks;
    // Covers 1080 to 117F, the second half of block 0 and the first half of block 1, but stands
    // last in the file. Its bytes must win over theirs in both runs, whichever chunk is finished
    // first.
    again.push_back({0x1080, Bytes(256, 0xEE), 0, 0});
    ExpectSameBothWays(Uf2File(again), LoadFormat::Uf2);
    std::string damaged = Uf2File(blocks);
    // Clears the first byte of block 1900, at file offset 972800, which breaks its start magic.
    // The 1900 good blocks before it are in the file so that chunks without a fault have to be
    // dropped as well.
    damaged[std::size_t{1900} * 512] = 0;
    ExpectSameBothWays(damaged, LoadFormat::Uf2);
}

// Looks names up without regard to case and takes a dash for an underscore. Text that is no known
// name is read as a hex ID of up to eight digits, with or without 0x.
TEST(Uf2Families, NamesInAnyCaseWithDashOrUnderscoreAndHexIds) {
    EXPECT_EQ(ParseUf2Family("RP2040"), 0xE48BFF56u);
    EXPECT_EQ(ParseUf2Family("rp2350-arm-s"), 0xE48BFF59u);
    EXPECT_EQ(ParseUf2Family("Rp2350_Riscv"), 0xE48BFF5Au);
    EXPECT_EQ(ParseUf2Family("samd21"), 0x68ED2B88u);
    EXPECT_EQ(ParseUf2Family("SAMD51"), 0x55114460u);
    EXPECT_EQ(ParseUf2Family("nrf52840"), 0xADA52840u);
    EXPECT_EQ(ParseUf2Family("STM32F4"), 0x57755A57u);
    EXPECT_EQ(ParseUf2Family("esp32s2"), 0xBFDD4EEEu);
    EXPECT_EQ(ParseUf2Family("maixplay_u4"), 0x4B684D71u);
    EXPECT_EQ(ParseUf2Family("0xe48bff56"), 0xE48BFF56u);
    // Digits alone are hex, not decimal.
    EXPECT_EQ(ParseUf2Family("12345678"), 0x12345678u);
    EXPECT_EQ(ParseUf2Family("RP2041"), std::nullopt);
    // Nine digits are more than a 32-bit ID can hold, so the text is turned down rather than cut.
    EXPECT_EQ(ParseUf2Family("123456789"), std::nullopt);
    EXPECT_EQ(Uf2FamilyText(0xE48BFF56), "RP2040 (E48BFF56)");
    // An ID without a known name is shown as its eight digits alone.
    EXPECT_EQ(Uf2FamilyText(0x12345678), "12345678");
}

} // namespace
} // namespace quillon::test
