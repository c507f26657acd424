#include "patch/HexBytes.h"

#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

struct HexRow {
    std::string name;
    std::string text;
    std::vector<std::uint8_t> bytes;      // when read
    std::optional<HexBytesError> error;   // when refused
    std::string words;                    // what the refusal says
    friend std::ostream& operator<<(std::ostream& os, const HexRow& r) { return os << r.name; }
};

class HexBytesText : public testing::TestWithParam<HexRow> {};

TEST_P(HexBytesText, ReadOrRefusedWhole) {
    const HexRow& row = GetParam();
    const ParsedHexBytes parsed = ParseHexBytes(row.text);
    EXPECT_EQ(parsed.error, row.error);
    EXPECT_EQ(parsed.bytes, row.bytes);
    EXPECT_EQ(HexBytesErrorText(parsed), row.words);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HexBytesText,
    testing::Values(
        HexRow{"pairs", "DEADBEEF", {0xDE, 0xAD, 0xBE, 0xEF}, std::nullopt, ""},
        HexRow{"either_case_and_spaces", " de AD bE  ef ", {0xDE, 0xAD, 0xBE, 0xEF}, std::nullopt,
               ""},
        HexRow{"one_byte", "00", {0x00}, std::nullopt, ""},
        HexRow{"empty", "", {}, HexBytesError::Empty, "no bytes given"},
        HexRow{"only_spaces", "   ", {}, HexBytesError::Empty, "no bytes given"},
        HexRow{"hex_prefix", "0x1234", {}, HexBytesError::HexPrefix,
               "bytes take no 0x: give pairs of hex digits"},
        HexRow{"odd", "ABC", {}, HexBytesError::OddDigits, "an odd number of hex digits"},
        HexRow{"split_pair", "A BC", {}, HexBytesError::SplitPair,
               "a space between the two digits of a byte"},
        HexRow{"not_hex", "12G4", {}, HexBytesError::NotHexDigit, "'G' is not a hex digit"},
        HexRow{"tab", "12\t34", {}, HexBytesError::NotHexDigit, "a tab is not a hex digit"},
        HexRow{"line_break", "12\n", {}, HexBytesError::NotHexDigit,
               "a line break is not a hex digit"}),
    test::RowName{});

} // namespace
} // namespace quillon
