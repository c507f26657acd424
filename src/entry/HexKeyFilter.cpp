/*
 * Decides which characters an entry field takes, for single keystrokes and for pasted text. The
 * key filters judge one character against the field's text; the two functions for edits first take
 * the selection out of that text and then ask the filter they were given. A paste goes through the
 * filter one character at a time, so it obeys the same rules as typing.
 */
#include "entry/HexKeyFilter.h"

#include <algorithm>

namespace quillon {

namespace {
// The length is the one before insertion: with maxLength 8, a field of seven characters takes one
// more and a field of eight takes none.
std::optional<char> Fits(std::string_view fieldText, char c, int maxLength) {
    if (static_cast<int>(fieldText.size()) >= maxLength) {
        return std::nullopt;
    }
    return c;
}

// The field's text with the selection taken out.
std::string Remaining(const FieldEdit& field) {
    std::string out(field.text);
    // A start past the end would make erase throw, so both values are clamped to the text.
    const std::size_t start = std::min(field.selectionStart, out.size());
    out.erase(start, std::min(field.selectionLength, out.size() - start));
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::optional<char> HexKeyFilter(std::string_view fieldText, char typed, int maxLength) {
    if ((typed >= '0' && typed <= '9') || (typed >= 'A' && typed <= 'F')) {
        return Fits(fieldText, typed, maxLength);
    }
    if (typed >= 'a' && typed <= 'f') {
        return Fits(fieldText, static_cast<char>(typed - 'a' + 'A'), maxLength);
    }
    if (typed == kBackspace) {
        return typed;
    }
    return std::nullopt;
}

std::optional<char> OffsetKeyFilter(std::string_view fieldText, char typed) {
    constexpr int kOffsetLength = 9;
    if (typed == '+' || typed == '-') {
        return Fits(fieldText, typed, kOffsetLength);
    }
    return HexKeyFilter(fieldText, typed, kOffsetLength);
}

std::optional<char> FilterTyped(KeyFilter filter, const FieldEdit& field, char typed) {
    if (field.selectionLength == 0 || typed == kBackspace) {
        return filter(field.text, typed);
    }
    return filter(Remaining(field), typed);
}

std::optional<std::string> FilterPaste(KeyFilter filter, const FieldEdit& field,
                                       std::string_view pasted) {
    while (!pasted.empty() && IsSpace(pasted.front())) {
        pasted.remove_prefix(1);
    }
    while (!pasted.empty() && IsSpace(pasted.back())) {
        pasted.remove_suffix(1);
    }
    std::string sign;
    // A field that takes the digit A takes hex: there "0x" is a prefix,
    // while in a decimal field "0x10" is refused rather than read as 10.
    if (filter("", 'A')) {
        // The filter is asked with an empty field whether it takes a sign. In the offset field
        // "+0x10" becomes "+10".
        if (!pasted.empty() && (pasted.front() == '+' || pasted.front() == '-') &&
            filter("", pasted.front())) {
            sign = pasted.front();
            pasted.remove_prefix(1);
        }
        if (pasted.size() >= 2 && pasted[0] == '0' && (pasted[1] == 'x' || pasted[1] == 'X')) {
            pasted.remove_prefix(2);
        }
    }
    const std::string text = sign + std::string(pasted);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string now = Remaining(field);
    std::size_t caret = std::min(field.selectionStart, now.size());
    std::string out;
    for (const char c : text) {
        // The text grows with each accepted character, so a field of 8 that holds 6 refuses a
        // paste of three digits at the third.
        const std::optional<char> taken = filter(now, c);
        if (!taken || *taken == kBackspace) {
            return std::nullopt;
        }
        now.insert(caret++, 1, *taken);
        out += *taken;
    }
    return out;
}

} // namespace quillon
