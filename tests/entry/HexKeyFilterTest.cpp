/*
 * Runs keys through the entry fields' key filters and checks what ends up in the field. Type()
 * applies each answer before it asks about the next key, so every key is judged by the text that
 * the earlier ones left.
 */
#include "entry/HexKeyFilter.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon {
namespace {

// Types text into a field through the filter, as a keyboard would.
std::string Type(std::string field, const std::string& keys,
                 std::optional<char> (*filter)(std::string_view, char)) {
    for (char k : keys) {
        // No answer means that the key is dropped. Otherwise the returned character is used, not
        // the key, since it may have been folded to upper case.
        if (auto c = filter(field, k)) {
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
        EXPECT_FALSE(HexKeyFilter8("", c)) << int(c);
    }
}

TEST(HexKeyFilter, LengthCountsEveryCharacterOfTheField) {
    EXPECT_FALSE(HexKeyFilter2("A ", '1')) << "a field filled by paste is still full";
    EXPECT_EQ(HexKeyFilter8("123456789", '\b'), kBackspace);
}

// A sign is let through at any position, because the form as a whole is left to the field's check.
// The limit is nine characters with the sign included, so +123456789 loses its last digit.
TEST(OffsetKeyFilter, TakesSignsAndNineCharacters) {
    EXPECT_EQ(Type("", "-abc", OffsetKeyFilter), "-ABC");
    EXPECT_EQ(Type("", "+123456789", OffsetKeyFilter), "+12345678");
    EXPECT_EQ(Type("", "12-34", OffsetKeyFilter), "12-34");
    EXPECT_EQ(Type("", "g*1", OffsetKeyFilter), "1");
}

} // namespace
} // namespace quillon
