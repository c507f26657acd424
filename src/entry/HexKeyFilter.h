#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

using KeyFilter = std::optional<char> (*)(std::string_view fieldText, char typed);

// A field as a keystroke or a paste finds it: its text and the selected
// characters (none: length 0, start at the caret), which what is typed or
// pasted replaces.
struct FieldEdit {
    std::string_view text;
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
};

// A typed character over a field with a selection: the filter judges the
// field as it will be once the selection has gone, so that a digit typed
// over the selected text of a full field replaces it. Without a selection
// this is filter(text, typed).
std::optional<char> FilterTyped(KeyFilter filter, const FieldEdit& field, char typed);

// Clipboard text made ready for a field: surrounding spaces, tabs and line
// breaks dropped, then in a field that takes hex digits a leading "0x"
// (after a sign, where the field takes one); then every character through
// filter as if typed in turn at the caret over the selection. The text to
// insert in place of the selection, or nothing when the field would not
// take it whole (a character it refuses, too long, nothing left to insert):
// a paste never goes in half.
std::optional<std::string> FilterPaste(KeyFilter filter, const FieldEdit& field,
                                       std::string_view pasted);

} // namespace quillon
