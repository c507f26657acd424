/*
 * Decides for one keystroke which character, if any, enters a hex or offset field; the field's
 * text is only read.
 */
#include "entry/HexKeyFilter.h"

namespace quillon {

namespace {
std::optional<char> Fits(std::string_view fieldText, char c, int maxLength) {
    // Counts the text before the insertion, so a field of 8 takes its last digit at length 7.
    if (static_cast<int>(fieldText.size()) >= maxLength) {
        return std::nullopt;
    }
    return c;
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
    // The nine characters include the sign. Nine digits without one also pass here and are refused
    // by OffsetOf on confirmation.
    return HexKeyFilter(fieldText, typed, kOffsetLength);
}

} // namespace quillon
