/*
 * Feeds characters and pasted text to the key filters of the entry fields and checks what they let
 * through. A filter sees the field's text and one key, and answers with the character to enter or
 * with nothing. Type applies it key after key, FilterTyped adds a selection, and FilterPaste
 * handles a whole text at once.
 */
#include "entry/HexKeyFilter.h"

#include "entry/ChecksumKeyFilters.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon {
namespace {

// Types text into a field through the filter, as a keyboard would.
std::string Type(std::string field, const std::string& keys,
                 std::optional<char> (*filter)(std::string_view, char)) {
    for (char k : keys) {
        if (auto c = filter(field, k)) {
            // Backspace passes the filter even when the field is empty, so the check below is
            // needed: pop_back on an empty string is undefined.
            if (*c == kBackspace) {
                if (!field.empty()) {
                    field.pop_back();
                }
            } else {
                field += *c;
            }
        }
    }
    return field;
}

TEST(HexKeyFilter, FoldsLowerCaseAndStopsWhenFull) {
    EXPECT_EQ(Type("", "7fff", HexKeyFilter8), "7FFF");
    EXPECT_EQ(Type("12345678", "0", HexKeyFilter8), "12345678");
    EXPECT_EQ(Type("12345678", "\b", HexKeyFilter8), "1234567");
    EXPECT_EQ(Type("", "abc", HexKeyFilter2), "AB");
    EXPECT_EQ(Type("", "\b", HexKeyFilter8), "");
}

TEST(HexKeyFilter, DiscardsEverythingElse) {
    for (char c : std::string("GgZz -%.'+\t\x01\x1A")) {
        // The field is empty, so a refusal here comes from the character and not from the length.
        EXPECT_FALSE(HexKeyFilter8("", c)) << int(c);
    }
}

TEST(HexKeyFilter, LengthCountsEveryCharacterOfTheField) {
    // The space is no hex digit but still takes one of the two places.
    EXPECT_FALSE(HexKeyFilter2("A ", '1')) << "a field filled by paste is still full";
    EXPECT_EQ(HexKeyFilter8("123456789", '\b'), kBackspace);
}

// A digit typed over a selection replaces it, so a full field with its text
// selected takes it; a full field without one still refuses.
TEST(HexKeyFilter, TypedOverASelectionCountsWhatStays) {
    EXPECT_EQ(FilterTyped(HexKeyFilter8, {"00000000", 0, 8}, '3'), '3');
    // The three values are the text, the start of the selection and its length. One of eight
    // characters is replaced, seven stay, and there is room for the folded A.
    EXPECT_EQ(FilterTyped(HexKeyFilter8, {"0007FFFF", 3, 1}, 'a'), 'A');
    EXPECT_FALSE(FilterTyped(HexKeyFilter8, {"00000000", 8, 0}, '3'));
    EXPECT_FALSE(FilterTyped(HexKeyFilter2, {"00", 0, 1}, 'g'));
    EXPECT_EQ(FilterTyped(HexKeyFilter2, {"", 0, 0}, '\b'), kBackspace);
}

// The expected value is the text to insert, not the field afterwards; no value means that the
// paste is refused as a whole.
struct PasteCase {
    const char* name;
    KeyFilter filter;
    FieldEdit field;
    const char* pasted;
    std::optional<std::string> inserted;
};

TEST(FilterPaste, NormalisesOrRefusesWhole) {
    // Length is counted with what stays: in 0000FFFF with four characters selected, four stay and
    // 12 makes six. Nine digits for eight places are refused, not cut short.
    const PasteCase cases[] = {
        {"trimmed_prefixed_lower", HexKeyFilter8, {"", 0, 0}, " 0x3e200\r\n", "3E200"},
        {"upper_prefix", HexKeyFilter8, {"", 0, 0}, "0X8000000", "8000000"},
        {"over_whole_selection", HexKeyFilter8, {"00000000", 0, 8}, "0007ffff", "0007FFFF"},
        {"too_long_changes_nothing", HexKeyFilter8, {"", 0, 0}, "123456789", std::nullopt},
        {"full_field_no_selection", HexKeyFilter2, {"55", 2, 0}, "1", std::nullopt},
        {"fits_beside_what_stays", HexKeyFilter8, {"0000FFFF", 4, 4}, "12", "12"},
        {"refused_character", HexKeyFilter8, {"", 0, 0}, "0800_0000", std::nullopt},
        {"inner_space", HexKeyFilter8, {"", 0, 0}, "08 00", std::nullopt},
        {"only_spaces", HexKeyFilter8, {"12", 2, 0}, " \n", std::nullopt},
        {"only_prefix", HexKeyFilter8, {"", 0, 0}, "0x", std::nullopt},
        {"signed_offset", OffsetKeyFilter, {"", 0, 0}, "-0x200", "-200"},
        {"decimal_field_keeps_0x_as_text", DecimalKeyFilter2, {"", 0, 0}, "0x10", std::nullopt},
        {"decimal_field", DecimalKeyFilter2, {"", 0, 0}, " 32\n", "32"},
        {"sign_refused_in_address", HexKeyFilter8, {"", 0, 0}, "-200", std::nullopt},
    };
    for (const PasteCase& c : cases) {
        EXPECT_EQ(FilterPaste(c.filter, c.field, c.pasted), c.inserted) << c.name;
    }
}

TEST(OffsetKeyFilter, TakesSignsAndNineCharacters) {
    EXPECT_EQ(Type("", "-abc", OffsetKeyFilter), "-ABC");
    // The sign takes one of the nine places, so the last digit typed is dropped.
    EXPECT_EQ(Type("", "+123456789", OffsetKeyFilter), "+12345678");
    // A sign is taken in the middle too; the filter does not look at its position.
    EXPECT_EQ(Type("", "12-34", OffsetKeyFilter), "12-34");
    EXPECT_EQ(Type("", "g*1", OffsetKeyFilter), "1");
}

} // namespace
} // namespace quillon
