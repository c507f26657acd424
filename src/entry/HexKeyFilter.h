#pragma once

#include <optional>
#include <string_view>

namespace quillon {

inline constexpr char kBackspace = '\b';

// The per-keystroke rule of the hex entry fields: given the field's current
// text and the typed character, the character to insert, or nothing.
// Lower case a-f is folded to upper case; a digit is refused once the field
// holds maxLength characters or more; Backspace always passes.
std::optional<char> HexKeyFilter(std::string_view fieldText, char typed, int maxLength);

inline std::optional<char> HexKeyFilter8(std::string_view fieldText, char typed) {
    return HexKeyFilter(fieldText, typed, 8);
}
inline std::optional<char> HexKeyFilter2(std::string_view fieldText, char typed) {
    return HexKeyFilter(fieldText, typed, 2);
}

// The File Load offset field: hex digits and the signs + and -, at most 9
// characters. Where a sign stands is checked when the load is confirmed.
std::optional<char> OffsetKeyFilter(std::string_view fieldText, char typed);

} // namespace quillon
