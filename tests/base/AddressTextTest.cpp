/*
 * Pins down how address texts and numbers turn into each other, odd input included. HexToAddress
 * reads the first four and the last four characters as separate halves, so a text shorter than
 * eight uses some characters twice; PadAddressText has to run first for such a text to mean its
 * plain value.
 */
#include "base/AddressText.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(HexToAddress, ReadsHalvesThatOverlapForShortTexts) {
    const struct {
        const char* text;
        std::int64_t address;
    } cases[] = {
        {"0007FFFF", 524287},      {"FFFFFFFF", 4294967295},
        {"00000000", 0},           {"7FFFF", 0x7FFFFFFF}, // 7FFF * 65536 + FFFF
        {"12", 0x00120012},        {"", 0},
        {"G0001234", 0x1234}, // a half that starts with a non-digit counts 0
        {"0001G234", 0x10000},     {"ffffffff", 4294967295},
        {"123456789", 0x12346789}, // first four and last four characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexToAddress(c.text), c.address) << c.text;
    }
    // Padded to 0007FFFF, the halves no longer overlap: 7 * 65536 + FFFF.
    EXPECT_EQ(HexToAddress(PadAddressText("7FFFF")), 0x7FFFF);
}

TEST(HexValue, ReadsLeadingDigitsOnly) {
    EXPECT_EQ(HexValue("FFFF"), 65535U);
    EXPECT_EQ(HexValue("1A g"), 0x1AU);
    EXPECT_EQ(HexValue("x1"), 0U);
    EXPECT_EQ(HexValue(""), 0U);
    EXPECT_EQ(HexValue("100"), 0x100U);
    // Forty digits would need 160 bits.
    EXPECT_EQ(HexValue(std::string(40, 'F')), UINT64_MAX) << "saturates, never wraps";
}

TEST(PadAddressText, CompletesToEightCharacters) {
    EXPECT_EQ(PadAddressText("1"), "00000001");
    EXPECT_EQ(PadAddressText("7FFFF"), "0007FFFF");
    EXPECT_EQ(PadAddressText("0007FFFF"), "0007FFFF");
    // A text that is too long keeps its last eight characters.
    EXPECT_EQ(PadAddressText("123456789"), "23456789");
    EXPECT_EQ(PadAddressText(""), "0000000");
}

TEST(AddressToHex, WritesEightUpperCaseDigits) {
    EXPECT_EQ(AddressToHex(0), "00000000");
    EXPECT_EQ(AddressToHex(4294967295), "FFFFFFFF");
    EXPECT_EQ(AddressToHex(65536), "00010000");
    EXPECT_EQ(AddressToHex(0x7FF80), "0007FF80");
}

} // namespace
} // namespace quillon
