/*
 * Reverses bit order for CRC registers and turns typed widths and hex values into numbers,
 * answering nullopt for text that breaks a rule.
 */
#include "sums/CrcModel.h"

#include "base/AddressText.h"

#include <algorithm>

namespace quillon {

namespace {
constexpr std::size_t kMaxValueDigits = 16;
}

std::uint64_t ReflectBits(std::uint64_t value, int width) {
    std::uint64_t r = 0;
    for (int i = 0; i < width; ++i) {
        // Bit 0 goes in first and ends up highest: at width 4, 0b0011 becomes 0b1100. Bits above
        // width are dropped.
        r = (r << 1) | ((value >> i) & 1);
    }
    return r;
}

std::optional<int> ParseCrcWidth(std::string_view text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int width = 0;
    for (char c : text) {
        width = width * 10 + (c - '0');
    }
    if (width < 1 || width > kMaxCrcWidth) {
        return std::nullopt;
    }
    return width;
}

std::optional<std::uint64_t> ParseCrcValue(std::string_view text, int width) {
    if (text.empty() || text.size() > kMaxValueDigits ||
        !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        return std::nullopt;
    }
    const std::uint64_t value = HexValue(text);
    // Sixteen digits fill 64 bits exactly, so nothing was lost before this check; at width 12, FFF
    // passes and 1000 fails.
    if ((value & ~WidthMask(width)) != 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace quillon
