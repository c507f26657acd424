// The Intel HEX line codec on string literals. Every line ends flush against
// an unreadable page, so that a codec reading past its line faults.
#include "records/IntelHexCodec.h"

#include "support/HexText.h"
#include "support/PageEndText.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quillon::test {
namespace {

using ihex::RecordType;

// One decode result, held by value. data is the payload as upper-case hex digits, so a failed
// comparison prints readable text; it stays empty after a defect and for every record type but
// Data.
struct Decoded {
    LineDefect defect;
    ihex::Fields fields;
    std::string data;
};

// The static page is shared by the calls, and a later call may overwrite the line placed before
// it. A result must therefore not depend on the page: the payload is turned into a string before
// returning.
Decoded Decode(std::string_view line) {
    static PageEndText page;
    Decoded d;
    std::uint8_t data[ihex::kMaxData];
    d.defect = ihex::DecodeLine(page.Place(line), d.fields, data);
    // The array is uninitialised, so it is read only where the decoder is expected to have filled
    // it: no defect, a Data record, and no more than fields.count bytes.
    if (!d.defect && d.fields.type == RecordType::Data) {
        d.data = HexOf(data, d.fields.count);
    }
    return d;
}

struct GoodLine {
    std::string name;
    std::string line;
    RecordType type;
    int count;
    unsigned address; // data records
    unsigned value;   // extended address records
    std::string data;
    bool checksumHolds;
};

class IntelHexDecode : public ::testing::TestWithParam<GoodLine> {};

// A wrong checksum is not a defect. Decoding still succeeds and ChecksumHolds() reports the
// mismatch separately, so rows that expect false must also pass the first assertion.
TEST_P(IntelHexDecode, GivesTheFields) {
    const GoodLine& c = GetParam();
    const Decoded d = Decode(c.line);
    ASSERT_FALSE(d.defect) << DefectDetail(d.defect);
    EXPECT_EQ(d.fields.type, c.type);
    EXPECT_EQ(d.fields.count, c.count);
    if (c.type == RecordType::Data) {
        EXPECT_EQ(d.fields.address, c.address);
        EXPECT_EQ(d.data, c.data);
    }
    if (c.type == RecordType::ExtendedSegment || c.type == RecordType::ExtendedLinear) {
        EXPECT_EQ(d.fields.value, c.value);
    }
    // The checksum of a skipped record need not even be hex: one row ends in zz and must still
    // decode. For these rows checksumHolds is only a filler.
    if (c.type != RecordType::Skipped) {
        EXPECT_EQ(d.fields.ChecksumHolds(), c.checksumHolds);
    }
}

// A line holds 11 characters plus two per data byte, and its checksum brings the sum of the bytes
// to 0 modulo 256. In the first row 04+00+10+00+01+02+03+04 is 1E, so the checksum is 100-1E = E2.
// In address_near_ffff the sum is 50F, of which only 0F counts, giving F1; its four bytes would
// run past FFFF, yet the address comes back as written.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntelHexDecode,
    ::testing::Values(
        GoodLine{"data", ":0400100001020304E2", RecordType::Data, 4, 0x10, 0, "01020304", true},
        GoodLine{"lower_case", ":0400100001020304e2", RecordType::Data, 4, 0x10, 0, "01020304",
                 true},
        GoodLine{"address_near_ffff", ":04FFFE00AABBCCDDF1", RecordType::Data, 4, 0xFFFE, 0,
                 "AABBCCDD", true},
        GoodLine{"no_data", ":00001000F0", RecordType::Data, 0, 0x10, 0, "", true},
        GoodLine{"long", ":18100000000102030405060708090A0B0C0D0E0F1011121314151617C4",
                 RecordType::Data, 24, 0x1000, 0,
                 "000102030405060708090A0B0C0D0E0F1011121314151617", true},
        GoodLine{"data_checksum_off_by_one", ":0400100001020304E3", RecordType::Data, 4, 0x10, 0,
                 "01020304", false},
        GoodLine{"segment", ":020000021000EC", RecordType::ExtendedSegment, 2, 0, 0x1000, "", true},
        GoodLine{"linear", ":020000040001F9", RecordType::ExtendedLinear, 2, 0, 0x0001, "", true},
        GoodLine{"linear_checksum_off_by_one", ":020000040001F8", RecordType::ExtendedLinear, 2, 0,
                 1, "", false},
        // the checksum covers six bytes whatever the count says
        GoodLine{"linear_with_count_3", ":03000004000100F8", RecordType::ExtendedLinear, 3, 0, 1,
                 "", true},
        GoodLine{"end_of_file", ":00000001FF", RecordType::Skipped, 0, 0, 0, "", true},
        GoodLine{"start_segment", ":0400000307FF0000F3", RecordType::Skipped, 4, 0, 0, "", true},
        GoodLine{"unknown_type", ":02000006AABB91", RecordType::Skipped, 2, 0, 0, "", true},
        GoodLine{"type_not_hex_is_skipped_unread", ":000000G0zz", RecordType::Skipped, 0, 0, 0, "",
                 true}),
    RowName{});

struct BadLine {
    std::string name;
    std::string line;
    DefectKind kind;
    // Counted from 1: the colon is column 1 and the count starts at column 2.
    int column; // NotHex
};

class IntelHexDefect : public ::testing::TestWithParam<BadLine> {};

TEST_P(IntelHexDefect, NamesTheDefectAndItsColumn) {
    const BadLine& c = GetParam();
    const Decoded d = Decode(c.line);
    EXPECT_EQ(d.defect.kind, c.kind) << DefectDetail(d.defect);
    if (c.kind == DefectKind::NotHex) {
        EXPECT_EQ(d.defect.column, c.column);
    }
}

// A bad digit is reported at the first column of its field or pair, not at its own. In
// address_not_hex the G stands in column 7, but the address starts at 4. Data pair n, counted from
// 0, starts at column 10+2n, so pair 16 is at 42 and pair 23 at 56, and the checksum after 24
// pairs is at 58. short_extended_record has the right length for its count of 0, 11 characters,
// and fails only because no address value follows.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntelHexDefect,
    ::testing::Values(
        BadLine{"blank_line", "", DefectKind::BlankLine, 0},
        BadLine{"single_character", ":", DefectKind::LineTooShort, 0},
        BadLine{"two_characters", ":0", DefectKind::LineTooShort, 0},
        BadLine{"trailing_space", ":0400100001020304E2 ", DefectKind::LengthDisagreesWithCount, 0},
        BadLine{"count_disagrees_with_length", ":0500100001020304E2",
                DefectKind::LengthDisagreesWithCount, 0},
        BadLine{"skipped_type_still_length_tested", ":00000001FF0",
                DefectKind::LengthDisagreesWithCount, 0},
        BadLine{"count_not_hex", ":G400100001020304E2", DefectKind::NotHex, 2},
        BadLine{"address_not_hex", ":04001G0001020304E2", DefectKind::NotHex, 4},
        BadLine{"data_not_hex", ":0400100001G20304E2", DefectKind::NotHex, 12},
        BadLine{"checksum_not_hex", ":0400100001020304EG", DefectKind::NotHex, 18},
        BadLine{"short_extended_record", ":00000004FC", DefectKind::ExtendedRecordTooShort, 0},
        BadLine{"extended_value_not_hex", ":020000040G01F9", DefectKind::NotHex, 10},
        BadLine{"extended_checksum_not_hex", ":020000040001FG", DefectKind::NotHex, 14},
        // long enough for the block decoders: the column of the pair at fault
        BadLine{"long_first_data_digit",
                ":18100000g00102030405060708090A0B0C0D0E0F1011121314151617C4", DefectKind::NotHex,
                10},
        BadLine{"long_second_digit_of_pair_16",
                ":18100000000102030405060708090A0B0C0D0E0F1g11121314151617C4", DefectKind::NotHex,
                42},
        BadLine{"long_last_data_digit",
                ":18100000000102030405060708090A0B0C0D0E0F101112131415161gC4", DefectKind::NotHex,
                56},
        BadLine{"long_checksum", ":18100000000102030405060708090A0B0C0D0E0F1011121314151617g4",
                DefectKind::NotHex, 58}),
    RowName{});

// The line has 19 characters, while a count of 5 needs 11+2*5 = 21.
TEST(IntelHexCodec, LengthDefectCarriesBothLengths) {
    const LineDefect d = Decode(":0500100001020304E2").defect;
    EXPECT_EQ(d.length, 19);
    EXPECT_EQ(d.needed, 21);
}

// The reader decodes the data only of records inside the window: the head
// alone neither reads nor tests it.
TEST(IntelHexCodec, HeadLeavesTheDataUndecoded) {
    // A full decode of this line would stop at G2 in column 12, so success means that DecodeHead
    // looked at neither the data nor the checksum digits.
    PageEndText page;
    ihex::Fields f;
    EXPECT_FALSE(ihex::DecodeHead(page.Place(":0400100001G20304zz"), f));
    EXPECT_EQ(f.type, RecordType::Data);
    EXPECT_EQ(f.address, 0x10);
}

// Pack and unpack: every record the writer's encoder makes decodes to the
// fields it was made from, for every data length.
TEST(IntelHexCodec, EncodedRecordsDecodeToTheirFields) {
    std::mt19937 random(12);
    std::uint8_t bytes[ihex::kMaxData];
    char text[ihex::kRecordOverhead + 2 * ihex::kMaxData];
    for (int count = 0; count <= ihex::kMaxData; ++count) {
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        // Keeps the low 16 bits, the width of the address field.
        const auto address = static_cast<std::uint16_t>(random());
        const char* end = ihex::EncodeRecord(text, ihex::kTypeData, address, bytes,
                                             static_cast<std::size_t>(count));
        // EncodeRecord returns the position after the last character it wrote, so the line's
        // length is the distance from text.
        const Decoded d = Decode(std::string_view(text, static_cast<std::size_t>(end - text)));
        ASSERT_FALSE(d.defect) << DefectDetail(d.defect);
        EXPECT_EQ(d.fields.type, RecordType::Data);
        EXPECT_EQ(d.fields.address, address);
        EXPECT_EQ(d.data, HexOf(bytes, count));
        EXPECT_TRUE(d.fields.ChecksumHolds()) << count;
    }
    // Address records go through the same encoder, with address 0 and a two-byte value in place of
    // the data. The value is stored high byte first: AB CD must come back as ABCD.
    for (const std::uint8_t type : {ihex::kTypeSegmentAddress, ihex::kTypeLinearAddress}) {
        const std::uint8_t value[2] = {0xAB, 0xCD};
        const char* end = ihex::EncodeRecord(text, type, 0, value, 2);
        const Decoded d = Decode(std::string_view(text, static_cast<std::size_t>(end - text)));
        ASSERT_FALSE(d.defect) << DefectDetail(d.defect);
        EXPECT_EQ(d.fields.type, type == ihex::kTypeSegmentAddress ? RecordType::ExtendedSegment
                                                                   : RecordType::ExtendedLinear);
        EXPECT_EQ(d.fields.value, 0xABCD);
        EXPECT_TRUE(d.fields.ChecksumHolds());
    }
}

} // namespace
} // namespace quillon::test
