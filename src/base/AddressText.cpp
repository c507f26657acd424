/*
 * Turns address texts into numbers and numbers into fixed-width hex. HexToAddress reads the first
 * and the last four characters separately, so a text gives its plain value only at eight digits.
 * PadAddressText brings a shorter text to that length unless it is empty.
 */
#include "base/AddressText.h"

#include <limits>

namespace quillon {

namespace {
int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}
} // namespace

bool IsHexDigit(char c) {
    return DigitValue(c) >= 0;
}

std::uint64_t HexValue(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        const int d = DigitValue(c);
        if (d < 0) {
            break;
        }
        // Above this the top four bits are in use and the shift would lose them; sixteen digits
        // still fit.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return value;
}

std::int64_t HexToAddress(std::string_view text) {
    const std::string_view first = text.substr(0, 4);
    // The size test keeps size() - 4 from wrapping below zero. "1A2B3" splits into 1A2B and A2B3,
    // giving 1A2BA2B3.
    const std::string_view last = text.size() > 4 ? text.substr(text.size() - 4) : text;
    return static_cast<std::int64_t>(HexValue(first) * 65536 + HexValue(last));
}

std::string PadAddressText(std::string_view text) {
    std::string padded = "0000000";
    padded.append(text);
    // An empty text has only seven characters to give.
    return padded.size() > 8 ? padded.substr(padded.size() - 8) : padded;
}

std::string HexDigits(std::uint64_t value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(width), '0');
    // Filled from the last digit backwards: 12345 hex at width 4 gives 2345.
    for (int i = width - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::string AddressToHex(std::int64_t address) {
    return HexDigits(static_cast<std::uint64_t>(address), 8);
}

std::string SpanEndToHex(std::int64_t address) {
    return HexDigits(static_cast<std::uint64_t>(address), address > 0xFFFFFFFF ? 9 : 8);
}

} // namespace quillon
