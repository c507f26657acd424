/*
 * Checks how Intel HEX, S-record and plain binary files are loaded into a memory image, and how
 * the format is chosen from the file name and the first line. The usual path is that Load gets a
 * file name and content, and in some tests a window (first and last address) and an offset. The
 * test then compares the messages in sink, state.ErrorFlag, the bytes read back by Hex and the
 * address runs from WrittenRuns. Runs include both ends, so a single byte at 10 is {0x10, 0x10}.
 * Image and messages carry over between loads in one test, so tests that load twice recreate the
 * image or clear the messages where old results would spoil a check.
 */
#include "save/Writers.h"
#include "support/LoaderFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace quillon::test {
namespace {

using Runs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// prefix followed by count copies of c. Built by appending: GCC 12 warns
// falsely (-Wrestrict) about literal + std::string at -O3.
std::string Repeat(std::string prefix, std::size_t count, char c) {
    // The count comes on top of the prefix: Repeat(":", 521, '0') is 522 characters long. The
    // tests of the probing limits depend on this sum.
    prefix.append(count, c);
    return prefix;
}

// These empty classes only group the tests by name. GoogleTest builds a new fixture object for
// each test, so no image or message passes from one test to the next.
class IntelHexLoad : public LoaderFixture {};
class SRecordLoad : public LoaderFixture {};
class BinaryLoad : public LoaderFixture {};
class FormatChoice : public LoaderFixture {};

TEST_F(IntelHexLoad, PlacesDataRecordsInEitherCase) {
    // The checksum makes the whole record sum to 0 modulo 100 hex: 04+00+10+00+01+02+03+04 is 1E,
    // so E2 completes it. The second record sums to 2E and has its D2 in lower case.
    Load("prog.hex", ":0400100001020304E2\r\n:0400200001020304d2\r\n:00000001FF\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(state.ErrorFlag, 0);
    EXPECT_EQ(Hex(0x10, 4), "01020304");
    EXPECT_EQ(Hex(0x20, 4), "01020304");
    EXPECT_EQ(WrittenRuns(), (Runs{{0x10, 0x13}, {0x20, 0x23}}));
}

TEST_F(IntelHexLoad, ExtendedAddressRecordsReplaceTheBase) {
    // A 02 record gives a base in units of 16 bytes, so 1000 means 10000. A 04 record gives the
    // upper 16 bits, so 0001 also means 10000. If the last base were added instead, byte 33 would
    // land at 30000.
    Load("prog.hex", ":020000021000EC\r\n" + IntelHexLine(0, 0x0000, "11") + "\r\n" +
                         ":020000040001F9\r\n" + IntelHexLine(0, 0x0010, "22") + "\r\n" +
                         // a 02 record after a 04 record replaces, it does not add
                         ":020000022000DC\r\n" + IntelHexLine(0, 0x0000, "33") + "\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x10000, 1), "11");
    EXPECT_EQ(Hex(0x10010, 1), "22");
    EXPECT_EQ(Hex(0x20000, 1), "33");
    EXPECT_EQ(WrittenRuns().size(), 3U);
}

TEST_F(IntelHexLoad, SixteenBitAddressDoesNotWrapInsideARecord) {
    // The four bytes go to FFFE, FFFF, 10000 and 10001. Wrapping at 16 bits would put CC and DD at
    // 0000 and 0001.
    Load("prog.hex", ":04FFFE00AABBCCDDF1\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0xFFFE, 4), "AABBCCDD");
}

TEST_F(IntelHexLoad, RecordsAfterTheEndRecordAndUnknownTypesAreRead) {
    // The end record does not stop reading, and the 03 and 06 records place nothing although they
    // carry data. Only the byte at 40 may show up in the image.
    Load("prog.hex", ":00000001FF\r\n:0400000307FF0000F3\r\n:02000006AABB91\r\n" +
                         IntelHexLine(0, 0x40, "5A") + "\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0x40, 0x40}}));
}

// Damaged lines end to end: the message, its line and detail, and nothing
// read after it. The codec tests hold the full tables of damaged lines.
struct BadFileCase {
    // Also the last part of the test's name in GoogleTest, so it must be unique in the table and
    // use only letters, digits and underscores.
    const char* name;
    const char* fileName;
    std::string content; // followed by a good record at 0300
    MessageKind kind;
    std::int64_t line;
    std::string detail;
};

class DamagedFile : public LoaderFixture, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(DamagedFile, StopsAtTheFailingLineWithItsMessage) {
    const BadFileCase& c = GetParam();
    // The extra record must be in the file's own format. Otherwise it would be refused for its
    // form, and the check at 0300 would prove nothing about where reading stopped.
    const bool hex = std::string_view(c.fileName).ends_with(".hex");
    Load(c.fileName, c.content + "\r\n" +
                         (hex ? IntelHexLine(0, 0x300, "77") : SRecordLine(1, 0x300, "77")) +
                         "\r\n");
    const Message& m = sink.only();
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.line, c.line);
    EXPECT_EQ(m.detail, c.detail);
    EXPECT_EQ(m.file, state.LoadFilePath);
    EXPECT_EQ(state.ErrorFlag, -1);
    EXPECT_EQ(Hex(0x300, 1), "FF") << "lines after a failure are not read";
}

const std::string kGood = IntelHexLine(0, 0x100, "0102") + "\r\n";
const std::string kGoodS = SRecordLine(1, 0x100, "0102") + "\r\n";

// The test itself adds CR LF after the content, which is how an empty string becomes a blank line.
// A HEX line needs 11 characters plus two for each data byte, so count 04 gives 19. An S line
// needs 4 plus twice its count, so count 07 gives 18. Columns count from 1: the G follows the
// colon, eight header digits and one data byte, which is column 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        BadFileCase{"hex_trailing_space", "prog.hex", kGood + ":0400100001020304E2 ",
                    MessageKind::FormatError, 2, "line is 20 characters, its count needs 19"},
        BadFileCase{"hex_blank_line", "prog.hex", kGood + "", MessageKind::FormatError, 2,
                    "blank line"},
        BadFileCase{"hex_data_not_hex", "prog.hex", ":0400100001G20304E2", MessageKind::FormatError,
                    1, "not a hexadecimal digit at column 12"},
        BadFileCase{"hex_segment_checksum", "prog.hex", kGood + kGood + ":020000021000ED",
                    MessageKind::SumError, 3, "expected EC, found ED"},
        BadFileCase{"s4", "prog.s", kGoodS + "S4030000FC", MessageKind::FormatError, 2,
                    "unknown record type S4"},
        BadFileCase{"s_blank_line", "prog.s", "", MessageKind::FormatError, 1, "blank line"},
        // the length test applies to records outside the window as well
        BadFileCase{"s_length_outside_window", "prog.s", "S1070FF001020304EE0",
                    MessageKind::FormatError, 1, "line is 19 characters, its count needs 18"},
        BadFileCase{"s_checksum", "prog.s", kGoodS + "S107000001020304EF", MessageKind::SumError, 2,
                    "expected EE, found EF"}),
    [](const auto& p) { return std::string(p.param.name); });

// A bad digit in the data leaves the whole record out, even where the block
// decoders have decoded part of it already.
TEST_F(IntelHexLoad, BadDigitInALongRecordPlacesNothingOfIt) {
    // Sixteen good data bytes stand before the bad one. Writing bytes as they are decoded would
    // leave a run from 1000 to 100F, so the data must be checked in full before any of it is
    // placed.
    Load("p.hex", ":18100000000102030405060708090A0B0C0D0E0F1g11121314151617C4\r\n");
    EXPECT_EQ(sink.only().detail, "not a hexadecimal digit at column 42");
    EXPECT_TRUE(WrittenRuns().empty());
}

TEST_F(SRecordLoad, BadDigitInALongRecordPlacesNothingOfIt) {
    // Type and count take 4 characters, the address 8 and the first eight data bytes 16, so the
    // bad digit is at column 29.
    Load("p.s", "S31D000020000001020304050607g8090A0B0C0D0E0F1011121314151617AE\r\n");
    EXPECT_EQ(sink.only().detail, "not a hexadecimal digit at column 29");
    EXPECT_TRUE(WrittenRuns().empty());
}

TEST_F(IntelHexLoad, ChecksumFailureKeepsEarlierRecordsAndThePlacedBytes) {
    // The third record's bytes sum to 2E, so D2 is expected. Its data is in the image all the
    // same, because bytes are placed before the sum is compared. The record at 30 is never
    // reached.
    Load("prog.hex", IntelHexLine(0, 0x00, "1111") + "\r\n" + IntelHexLine(0, 0x10, "2222") +
                         "\r\n:0400200001020304D3\r\n" + IntelHexLine(0, 0x30, "44") + "\r\n");
    const Message& m = sink.only();
    EXPECT_EQ(m.text, "SUM Error");
    EXPECT_EQ(m.line, 3);
    EXPECT_EQ(m.detail, "expected D2, found D3");
    EXPECT_EQ(WrittenRuns(), (Runs{{0x00, 0x01}, {0x10, 0x11}, {0x20, 0x23}}));
}

TEST_F(IntelHexLoad, WindowCutsRecordsAndOnlyChecksInWindowRecords) {
    // 8 bytes at 0FFC: only the last 4 reach the window, each at its own address.
    Load("prog.hex",
         IntelHexLine(0, 0x0FFC, "0102030405060708") + "\r\n" + IntelHexLine(0, 0x1FFE, "AABBCC") +
             "\r\n" + ":0420000001020304FF\r\n", // outside, bad checksum: unnoticed
         0x1000, 0x1FFF);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0x1000, 0x1003}, {0x1FFE, 0x1FFF}}));
    EXPECT_EQ(Hex(0x1000, 4), "05060708");
    EXPECT_EQ(Hex(0x1FFE, 2), "AABB");
}

TEST_F(IntelHexLoad, RecordReachingTheWindowIsStillChecksummed) {
    // One byte inside the window is enough to make the checksum count. This record starts at 0FFC
    // and ends at 1003, so its wrong sum is reported, unlike that of a record wholly outside.
    Load("prog.hex", ":080FFC000102030405060708FF\r\n", 0x1000, 0x1FFF);
    EXPECT_EQ(sink.only().kind, MessageKind::SumError);
    EXPECT_EQ(Hex(0x1000, 4), "05060708") << "placed before the test failed";
}

TEST_F(IntelHexLoad, OffsetShiftsEveryRecordBothWays) {
    const std::string file = ":020000040001F9\r\n" + IntelHexLine(0, 0x0000, "ABCD") + "\r\n";
    Load("up.hex", file, 0, 0x7FFFF, 0x1000);
    EXPECT_EQ(WrittenRuns(), (Runs{{0x11000, 0x11001}}));
    // A new image drops the run at 11000 from the first load, which would otherwise appear beside
    // the one at F000.
    ASSERT_TRUE(CreateImage(state.Buffer, 0, 0x7FFFF));
    Load("down.hex", file, 0, 0x7FFFF, -0x1000);
    EXPECT_EQ(WrittenRuns(), (Runs{{0xF000, 0xF001}}));
    EXPECT_TRUE(sink.empty());
}

TEST_F(IntelHexLoad, BaseAndOffsetOutsideTheImageWriteNothingOutsideIt) {
    // base 0008_0000 lies above the image; offset -000A_0000 pulls it below.
    const std::string file = ":020000040008F2\r\n" + IntelHexLine(0, 0xFFFF, "0102") + "\r\n";
    // The two bytes fall at 8FFFF and 90000, above the last address 7FFFF. With the offset of the
    // second load they fall at -10001 and -10000, below the first. Neither case is an error.
    Load("high.hex", file);
    Load("low.hex", file, 0, 0x7FFFF, -0xA0000);
    EXPECT_TRUE(sink.empty());
    EXPECT_TRUE(WrittenRuns().empty());
}

TEST_F(SRecordLoad, PlacesEachKindOfDataRecord) {
    // The count covers address, data and checksum: 07 is 2+4+1 for S1, 06 is 3+2+1 for S2 and
    // 4+1+1 for S3. The S0 and S9 records write nothing, hence three runs.
    Load("prog.s", "S00600004844521B\r\nS107000001020304EE\r\nS206012345DEAD05\r\n"
                   "S30600070000559D\r\nS9030000FC\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0x0000, 4), "01020304");
    EXPECT_EQ(Hex(0x12345, 2), "DEAD");
    EXPECT_EQ(Hex(0x70000, 1), "55");
    EXPECT_EQ(WrittenRuns().size(), 3U);
}

TEST_F(SRecordLoad, SkippedRecordsAreNotCheckedAndReadingGoesOn) {
    // S0, S5, S6, S7, S8, S9 with wrong checksums and lengths; lower-case s1.
    Load("prog.s", "S0000000\r\nS9030000FF\r\nS5030001\r\nS604000001\r\nS70500000000\r\n"
                   "S8040000\r\ns107000001020304EE\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(Hex(0, 4), "01020304");
}

TEST_F(SRecordLoad, WindowAndOffset) {
    // An S1 record at 0000 with offset 100 lands at 0100; the window cuts it.
    Load("prog.s", "S107000001020304EE\r\n", 0x101, 0x102, 0x100);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0x101, 0x102}}));
    EXPECT_EQ(Hex(0x101, 2), "0203");
}

TEST_F(SRecordLoad, OutsideRecordsAreNotChecksummed) {
    // The first record lies at 2000, beyond the window's end at 0FFF. Its sum should be CE, yet
    // the wrong FF causes no message and the next record is still read.
    Load("prog.s", "S107200001020304FF\r\nS107000001020304EE\r\n", 0, 0xFFF);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0, 3}}));
}

TEST_F(SRecordLoad, ChecksumFailureKeepsThePlacedBytes) {
    // S-records use the ones' complement: 07+00+00+01+02+03+04 is 11, and FF minus 11 is EE. As
    // with Intel HEX, the data is placed before the sum is compared.
    Load("prog.s", "S107000001020304EF\r\n");
    EXPECT_EQ(sink.only().detail, "expected EE, found EF");
    EXPECT_EQ(Hex(0, 4), "01020304");
}

// The same records with every line end this program reads, and a DOS
// end-of-file mark, give the same image.
TEST_F(SRecordLoad, EveryLineEndAndTheEndOfTextMark) {
    const std::string a = SRecordLine(1, 0x10, "AA"), b = SRecordLine(1, 0x20, "BB");
    // The fourth entry has no line end after its last record. In the last one, the text after the
    // 1A mark would be refused as a record if it were read.
    const std::string contents[] = {
        a + "\r\n" + b + "\r\n",   a + "\n" + b + "\n",
        a + "\r" + b + "\r",       a + "\r\n" + b,
        a + "\n" + b + "\r\n\x1A", a + "\r\n" + b + "\r\n\x1A" + "garbage\r\n"};
    for (const std::string& content : contents) {
        // Without a new image, the runs of the previous content would satisfy the check even if
        // this one placed nothing.
        ASSERT_TRUE(CreateImage(state.Buffer, 0, 0x7FFFF));
        Load("prog.s", content);
        EXPECT_TRUE(sink.empty()) << content;
        EXPECT_EQ(WrittenRuns(), (Runs{{0x10, 0x10}, {0x20, 0x20}})) << content;
    }
}

TEST_F(IntelHexLoad, LfAloneEndsALineAndLineNumbersCountIt) {
    Load("prog.hex", kGood.substr(0, kGood.size() - 2) + "\n" + "\n");
    EXPECT_EQ(sink.only().line, 2) << "the empty second line";
}

TEST_F(IntelHexLoad, LineNumbersStayExactAcrossReadChunks) {
    std::string content;
    const int lines = 60000; // several MiB, so lines straddle read chunks
    for (int i = 0; i < lines; ++i) {
        // The mask keeps each address within the record's 16-bit field. Later records therefore
        // overwrite earlier ones, which does no harm because only the line number is checked.
        content += IntelHexLine(0, static_cast<unsigned>(i * 4) & 0xFFFF, "01020304") + "\n";
    }
    // The sum should be F2. The record lies inside the window, so it is checked and fails on the
    // line after the 60000 good ones.
    content += ":0400000001020304FF\n";
    Load("big.hex", content, 0, 0x7FFFF);
    EXPECT_EQ(sink.only().line, lines + 1);
}

TEST_F(SRecordLoad, EndlessHeaderLineIsSkippedWithoutBufferingIt) {
    // The header line has over three million characters, far more than any count allows. S0
    // records skip the length test, so it must cause no message and the S1 record behind it must
    // still load.
    Load("prog.s", Repeat("S0", 3 << 20, '4') + "\r\n" + SRecordLine(1, 0x10, "AB") + "\r\n");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0x10, 0x10}}));
}

TEST_F(IntelHexLoad, EndlessLineIsAFormatError) {
    // A data line of this size is refused rather than skipped, even though the file has no line
    // end at all.
    Load("prog.hex", Repeat(":10", 3 << 20, '0'));
    EXPECT_EQ(sink.only().kind, MessageKind::FormatError);
    EXPECT_EQ(sink.only().line, 1);
}

TEST_F(BinaryLoad, PlacesTheFileFromTheWindowStart) {
    // Binary files carry no addresses, so the first byte goes to the window's first address plus
    // the offset. The explicit length 3 sets the string's size without relying on a terminating
    // zero.
    Load("prog.bin", std::string("\x01\x02\x03", 3), 0x100, 0x7FFFF);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), (Runs{{0x100, 0x102}}));
}

TEST_F(BinaryLoad, NegativeOffsetDiscardsTheFirstBytes) {
    // With the offset, byte 0 belongs at 1F00, so the first 100 (hex) bytes fall before the
    // window. The byte at index 100 is the first to reach 2000.
    std::string content(0x101, '\0');
    content[0x100] = '\x42';
    Load("prog.bin", content, 0x2000, 0x7FFFF, -0x100);
    EXPECT_EQ(WrittenRuns(), (Runs{{0x2000, 0x2000}}));
    EXPECT_EQ(Hex(0x2000, 1), "42");
}

TEST_F(BinaryLoad, FileLongerThanTheWindowFillsIt) {
    // The 64 bytes would run from 10 to 4F, but the window holds only 16 of them.
    Load("prog.bin", std::string(64, '\x11'), 0x10, 0x1F);
    EXPECT_EQ(WrittenRuns(), (Runs{{0x10, 0x1F}}));
}

TEST_F(BinaryLoad, PositiveOffsetBeyondTheWindowWritesNothing) {
    // The offset moves the start to 20, one past the window's last address. That is not an error,
    // so no message is expected.
    Load("prog.bin", std::string(64, '\x11'), 0x10, 0x1F, 0x10);
    EXPECT_TRUE(WrittenRuns().empty());
    EXPECT_TRUE(sink.empty());
}

TEST_F(FormatChoice, ExtensionDecidesWithoutLookingAtContent) {
    Load("prog.bin", ":0100000041BE\r\n");
    EXPECT_EQ(Hex(0, 3), "3A3031") << "HEX text in a .bin file loads as bytes";
    ASSERT_TRUE(CreateImage(state.Buffer, 0, 0x7FFFF));
    // The mixed-case extension must still select Intel HEX: one data byte is placed at 0. Read as
    // binary, the same text would fill 15 bytes.
    Load("prog.Hex", ":0100000041BE\r\n");
    EXPECT_EQ(WrittenRuns(), (Runs{{0, 0}}));
}

struct ContentCase {
    const char* name;
    const char* fileName;
    std::string content;
    // A file taken as binary shows up as one run from 0 that covers its whole length, line ends
    // included. One taken as text shows only the addresses in its records.
    Runs written;
};

class ContentRule : public LoaderFixture, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentRule, ChoosesByFirstByteAndLineEnd) {
    const ContentCase& c = GetParam();
    Load(c.fileName, c.content);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(WrittenRuns(), c.written);
}

const std::string kS0 = "S00600004844521B";

// The lower-case s line has 12 characters and CR LF, so as binary it fills 0 to 13. The two long
// lines are 524 and 517 bytes with their CR, one byte more than the longest that still count as
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentRule,
    ::testing::Values(
        ContentCase{"s19_with_line_end", "prog.s19", kS0 + "\r\nS1040010AA41\r\n", {{0x10, 0x10}}},
        // one line without a line end is binary: its 16 bytes land at 0
        ContentCase{"s19_without_line_end", "prog.s19", kS0, {{0, 15}}},
        ContentCase{"double_extension", "a.b.hex", ":0100100041AE\n", {{0x10, 0x10}}},
        ContentCase{"no_extension", "prog", ":0100100041AE\r", {{0x10, 0x10}}},
        ContentCase{"lower_case_s_is_binary", "prog.mot", "s1050010AA40\r\n", {{0, 13}}},
        // a first line end at byte 524 (HEX) or 517 (S) is too late: binary
        ContentCase{"hex_line_end_at_524", "x.txt", Repeat(":", 522, '1') + "\r", {{0, 523}}},
        ContentCase{"s_line_end_at_517", "x.txt", Repeat("S", 515, '1') + "\r", {{0, 516}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FormatChoice, LineEndAtTheLastProbedByteMakesText) {
    // The longest HEX record, count FF, has 11+510 = 521 characters, or 523 with CR LF. The
    // longest S-record has 4+510 = 514, or 516 with CR LF. The refusal proves the choice of
    // format, since a binary load would accept these bytes.
    Load("x.txt", Repeat(":", 521, '0') + "\r\n"); // CR is byte 523
    EXPECT_EQ(sink.only().kind, MessageKind::FormatError) << "read as HEX, then refused";
    // Removes the first refusal so that the next check sees only the message of the second load.
    sink.messages.clear();
    Load("x.txt", Repeat("S", 514, '1') + "\n"); // LF is byte 516
    EXPECT_EQ(sink.only().kind, MessageKind::FormatError) << "read as S-records, then refused";
}

// Full records of count FF, as our writer makes them for record lengths FC
// (S1), FB (S2) and FA (S3) without an S0 header, end their first line at
// byte 516; under the usual names they must read back as S-records.
TEST_F(FormatChoice, OwnFullLengthSRecordsReadBackByContent) {
    // The three start addresses need 2, 3 and 4 address bytes, which makes the writer use S1, S2
    // and S3 in turn.
    for (const std::int64_t first :
         {std::int64_t{0}, std::int64_t{0x10000}, std::int64_t{0x1000000}}) {
        ASSERT_TRUE(CreateImage(state.Buffer, first, first + 0x3FF));
        // Multiplying by 7 gives 256 different values over any 256 addresses in a row, so a shift
        // by less than that shows up in the comparison.
        for (std::int64_t a = first; a <= state.Buffer.Last; ++a) {
            *state.Buffer.At(a) = static_cast<std::uint8_t>(a * 7 + 3);
        }
        const std::string bytes(reinterpret_cast<const char*>(state.Buffer.At(first)), 0x400);
        state.SaveFirstAddr = first;
        state.SaveLastAddr = state.Buffer.Last;
        // Data, address and checksum bytes together reach the largest count, FF: FC+2+1, FB+3+1
        // and FA+4+1.
        state.SaveRecordLength = first == 0 ? 0xFC : first == 0x10000 ? 0xFB : 0xFA;
        for (const char* name : {"out.s19", "out.mot", "out.srec"}) {
            const std::string path = dir.file(name);
            WriteSRecordFile(state, sink, path);
            ASSERT_TRUE(sink.empty());
            // The index counts from 0: 514 characters precede the CR, so the LF is byte 516, the
            // last place where a line end still marks S-records.
            ASSERT_EQ(ReadFileBytes(path).find_first_of("\r\n"), 514U);
            // Blanking comes after the save and before the load, so the bytes compared below can
            // only come from the file.
            BlankImage(state.Buffer);
            state.LoadFilePath = path;
            LoadObjectFile(state, sink, first, state.Buffer.Last, name);
            EXPECT_TRUE(sink.empty()) << name;
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(state.Buffer.At(first)), 0x400) ==
                        bytes)
                << name << " at " << first;
        }
    }
}

TEST_F(FormatChoice, EmptyFileChangesNothing) {
    // An empty file has no lines, so it is not treated as a blank line, which would be a format
    // error.
    Load("prog.hex", "");
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(state.ErrorFlag, 0);
    EXPECT_TRUE(WrittenRuns().empty());
}

TEST_F(FormatChoice, UnreadableFilesNameTheFileAndTheReason) {
    state.LoadFilePath = dir.file("gone.hex");
    LoadPath("gone.hex");
    EXPECT_EQ(sink.only().kind, MessageKind::ReadError);
    EXPECT_EQ(sink.only().file, dir.file("gone.hex"));
    EXPECT_EQ(sink.only().detail, "No such file or directory");
    EXPECT_EQ(state.ErrorFlag, -1);

    // A directory has a valid path but cannot be read as a file. The detail is the system's own
    // error text, so the expected strings hold for systems with this wording, such as Linux.
    std::filesystem::create_directory(dir.file("folder.hex"));
    state.LoadFilePath = dir.file("folder.hex");
    LoadPath("folder.hex");
    // The message about the missing file is still in sink, so the directory's message is the
    // second one.
    ASSERT_EQ(sink.messages.size(), 2U);
    EXPECT_EQ(sink.messages[1].kind, MessageKind::ReadError);
    EXPECT_EQ(sink.messages[1].detail, "Is a directory");
}

} // namespace
} // namespace quillon::test
