// The S-record line codec on string literals. Every line ends flush against
// an unreadable page, so that a codec reading past its line faults.
#include "records/SRecordCodec.h"

#include "support/HexText.h"
#include "support/PageEndText.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quillon::test {
namespace {

struct Decoded {
    LineDefect defect;
    // No row expects -1, so a decoder that leaves the kind unset fails the comparison. 0 stands
    // for a skipped record, 1 to 3 for S1 to S3.
    int kind = -1;
    srec::Fields fields;
    std::string data;
};

// DecodeLine gives the record kind apart from the fields. For kind 0 the fields are read neither
// here nor in the test, because a skipped record is accepted with its count unchecked.
Decoded Decode(std::string_view line) {
    static PageEndText page;
    Decoded d;
    std::uint8_t data[srec::kMaxData];
    d.defect = srec::DecodeLine(page.Place(line), d.kind, d.fields, data);
    if (!d.defect && d.kind != 0) {
        d.data = HexOf(data, d.fields.dataCount);
    }
    return d;
}

struct GoodLine {
    std::string name;
    std::string line;
    int kind; // 0: skipped
    std::uint32_t address;
    std::string data;
    bool checksumHolds;
};

class SRecordDecode : public ::testing::TestWithParam<GoodLine> {};

TEST_P(SRecordDecode, GivesTheFields) {
    const GoodLine& c = GetParam();
    const Decoded d = Decode(c.line);
    ASSERT_FALSE(d.defect) << DefectDetail(d.defect);
    EXPECT_EQ(d.kind, c.kind);
    if (c.kind != 0) {
        EXPECT_EQ(d.fields.address, c.address);
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.fields.ChecksumHolds(), c.checksumHolds);
    }
}

// The checksum is the ones' complement of the low byte of the sum over count, address and data:
// 07+00+00+01+02+03+04 is 11, and FF-11 = EE. The count covers address, data and checksum, so s2
// with count 6 has 6-3-1 = 2 data bytes. In count_short_of_the_address 02+00 gives FD, the same
// byte that ends the address 00FD. Skipped rows hold counts or checksums that S1 to S3 would not
// pass: S5030001 has 8 characters where a count of 3 needs 4+2*3 = 10.
INSTANTIATE_TEST_SUITE_P(
    Rows, SRecordDecode,
    ::testing::Values(
        GoodLine{"s1", "S107000001020304EE", 1, 0, "01020304", true},
        GoodLine{"s1_lower_case", "s107000001020304ee", 1, 0, "01020304", true},
        GoodLine{"s2", "S206012345DEAD05", 2, 0x12345, "DEAD", true},
        GoodLine{"s3", "S30600070000559D", 3, 0x70000, "55", true},
        GoodLine{"s3_long", "S31D00002000000102030405060708090A0B0C0D0E0F1011121314151617AE", 3,
                 0x2000, "000102030405060708090A0B0C0D0E0F1011121314151617", true},
        GoodLine{"checksum_off_by_one", "S107000001020304EF", 1, 0, "01020304", false},
        GoodLine{"no_data", "S1030000FC", 1, 0, "", true},
        // a count of 2 leaves no room after the address: its last byte is
        // read as the checksum
        GoodLine{"count_short_of_the_address", "S10200FD", 1, 0xFD, "", true},
        GoodLine{"header_unchecked", "S0000000", 0, 0, "", true},
        GoodLine{"count_unchecked", "S5030001", 0, 0, "", true},
        GoodLine{"count24_unchecked", "S604000001", 0, 0, "", true},
        GoodLine{"s7_unchecked", "S70500000000", 0, 0, "", true},
        GoodLine{"s8_unchecked", "S8040000", 0, 0, "", true},
        GoodLine{"s9_unchecked", "S9030000FF", 0, 0, "", true}),
    RowName{});

struct BadLine {
    std::string name;
    std::string line;
    DefectKind kind;
    // Counted from 1; 0 means that the column is not compared.
    int column; // NotHex, UnknownSRecordType
};

class SRecordDefect : public ::testing::TestWithParam<BadLine> {};

TEST_P(SRecordDefect, NamesTheDefectAndItsColumn) {
    const BadLine& c = GetParam();
    const Decoded d = Decode(c.line);
    EXPECT_EQ(d.defect.kind, c.kind) << DefectDetail(d.defect);
    if (c.column != 0) {
        EXPECT_EQ(d.defect.column, c.column);
    }
}

// Columns name the start of a field or pair. S1 data starts at column 9, so 0G as the fourth pair
// is reported at 15 although the G is at 16. S3 has two more address bytes and its data starts at
// 13: pair 8, counted from 0, is at 13+2*8 = 29, and the checksum after 24 pairs at 61.
// s2_without_full_address has 8 characters, two fewer than type, count and three address bytes
// take.
INSTANTIATE_TEST_SUITE_P(
    Rows, SRecordDefect,
    ::testing::Values(
        BadLine{"blank_line", "", DefectKind::BlankLine, 0},
        BadLine{"single_s", "S", DefectKind::NotAnSRecord, 0},
        BadLine{"intel_hex_line", ":00000001FF", DefectKind::NotAnSRecord, 0},
        BadLine{"s4", "S4030000FC", DefectKind::UnknownSRecordType, 2},
        BadLine{"type_not_a_digit", "SX030000FC", DefectKind::UnknownSRecordType, 2},
        BadLine{"s1_without_count", "S1", DefectKind::RecordTooShort, 0},
        BadLine{"s2_without_full_address", "S2040000", DefectKind::RecordTooShort, 0},
        BadLine{"length", "S107000001020304EE0", DefectKind::LengthDisagreesWithCount, 0},
        BadLine{"count_not_hex", "S1G7000001020304EE", DefectKind::NotHex, 3},
        // the address field is named by its first column
        BadLine{"address_not_hex", "S10700G001020304EE", DefectKind::NotHex, 5},
        // a bad address is found before a wrong length
        BadLine{"address_before_length", "S10700G001020304EE00", DefectKind::NotHex, 5},
        BadLine{"data_not_hex", "S10700000102030GEE", DefectKind::NotHex, 15},
        BadLine{"checksum_not_hex", "S107000001020304EG", DefectKind::NotHex, 17},
        BadLine{"long_first_data_digit",
                "S31D00002000g00102030405060708090A0B0C0D0E0F1011121314151617AE",
                DefectKind::NotHex, 13},
        BadLine{"long_pair_8", "S31D000020000001020304050607g8090A0B0C0D0E0F1011121314151617AE",
                DefectKind::NotHex, 29},
        BadLine{"long_checksum", "S31D00002000000102030405060708090A0B0C0D0E0F1011121314151617gE",
                DefectKind::NotHex, 61}),
    RowName{});

TEST(SRecordCodec, UnknownTypeCarriesItsCharacter) {
    EXPECT_EQ(Decode("S4030000FC").defect.found, '4');
}

// The reader decodes the data only of records inside the window; the head
// still tests the length, which applies to every record.
TEST(SRecordCodec, HeadTestsTheLengthButLeavesTheDataUndecoded) {
    PageEndText page;
    srec::Fields f;
    // The caller passes the kind, here 1, so the address is two bytes wide. A count of 7 less two
    // address bytes and one checksum byte leaves 4 data bytes, and GG and zz go unnoticed. The
    // second line below has 19 characters against the 4+2*7 = 18 its count needs.
    EXPECT_FALSE(srec::DecodeHead(1, page.Place("S1070000010203GGzz"), f));
    EXPECT_EQ(f.dataCount, 4);
    EXPECT_EQ(srec::DecodeHead(1, page.Place("S1070FF001020304EE0"), f).kind,
              DefectKind::LengthDisagreesWithCount);
}

// Pack and unpack: every record the writer's encoder makes decodes to the
// fields it was made from, for each address width and every data length the
// count field leaves room for.
TEST(SRecordCodec, EncodedRecordsDecodeToTheirFields) {
    // The fixed seed makes every run test the same records.
    std::mt19937 random(19);
    std::uint8_t bytes[srec::kMaxData];
    // The longest line has 4 characters for type and count and two for each counted byte, at most
    // kMaxData of them, so it fits.
    char text[2 * srec::kMaxData + 12];
    for (int addressBytes = 2; addressBytes <= 4; ++addressBytes) {
        // Limits the address to the record's width: FFFF for two bytes, FFFFFF for three. Four
        // bytes are a case of their own because shifting a 32-bit value by 32 is undefined.
        const std::uint32_t widthMask =
            addressBytes == 4 ? 0xFFFFFFFFU : (1U << (8 * addressBytes)) - 1;
        for (int count = 0; count <= srec::kMaxData - addressBytes - 1; ++count) {
            for (std::uint8_t& b : bytes) {
                b = static_cast<std::uint8_t>(random());
            }
            const std::uint32_t address = static_cast<std::uint32_t>(random()) & widthMask;
            const char* end = srec::EncodeRecord(text, addressBytes, address, bytes,
                                                 static_cast<std::size_t>(count));
            const Decoded d = Decode(std::string_view(text, static_cast<std::size_t>(end - text)));
            ASSERT_FALSE(d.defect) << DefectDetail(d.defect);
            // Two address bytes make an S1, three an S2, four an S3.
            EXPECT_EQ(d.kind, addressBytes - 1);
            EXPECT_EQ(d.fields.address, address);
            EXPECT_EQ(d.fields.dataCount, count);
            EXPECT_EQ(d.data, HexOf(bytes, count));
            EXPECT_TRUE(d.fields.ChecksumHolds());
        }
    }
}

struct DetailRow {
    std::string name;
    LineDefect defect;
    std::string detail;
};

// The rows cover defects of both line formats, since they share LineDefect and its text. No line
// is decoded; each defect is built directly.
class DefectText : public ::testing::TestWithParam<DetailRow> {};

TEST_P(DefectText, IsTheFormatErrorDetail) {
    EXPECT_EQ(DefectDetail(GetParam().defect), GetParam().detail);
}

// Length takes the actual length first and the needed one second; 20 and 19 are what a four-byte
// Intel HEX data record with one trailing space gives.
INSTANTIATE_TEST_SUITE_P(
    Rows, DefectText,
    ::testing::Values(
        DetailRow{"blank", LineDefect::Of(DefectKind::BlankLine), "blank line"},
        DetailRow{"short_hex", LineDefect::Of(DefectKind::LineTooShort), "line too short"},
        DetailRow{"short_extended", LineDefect::Of(DefectKind::ExtendedRecordTooShort),
                  "extended address record too short"},
        DetailRow{"short_s", LineDefect::Of(DefectKind::RecordTooShort), "record too short"},
        DetailRow{"not_hex", LineDefect::NotHexAt(42), "not a hexadecimal digit at column 42"},
        DetailRow{"length", LineDefect::Length(20, 19),
                  "line is 20 characters, its count needs 19"},
        DetailRow{"not_s", LineDefect::Of(DefectKind::NotAnSRecord), "not an S-record"},
        DetailRow{"unknown_type", LineDefect::UnknownType('4'), "unknown record type S4"}),
    RowName{});

} // namespace
} // namespace quillon::test
