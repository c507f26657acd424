#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon {

// A CRC in the parameters of the CRC catalogue: the register is width bits
// wide and starts at init; refin feeds each byte least significant bit
// first, refout reflects the register before xorout is applied. poly is
// written without its top bit. poly, init and xorout must fit in width.
struct CrcModel {
    int width = 32;
    std::uint64_t poly = 0;
    std::uint64_t init = 0;
    bool refin = false;
    bool refout = false;
    std::uint64_t xorout = 0;

    bool operator==(const CrcModel&) const = default;
};

inline constexpr int kMaxCrcWidth = 64;

// The values a register of width bits can hold.
constexpr std::uint64_t WidthMask(int width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

// Width 1 to 64, and poly, init and xorout no wider than it.
constexpr bool IsValidCrcModel(const CrcModel& m) {
    if (m.width < 1 || m.width > kMaxCrcWidth) {
        return false;
    }
    const std::uint64_t mask = WidthMask(m.width);
    return (m.poly & ~mask) == 0 && (m.init & ~mask) == 0 && (m.xorout & ~mask) == 0;
}

// The low width bits of value in reverse order.
std::uint64_t ReflectBits(std::uint64_t value, int width);

// A width typed in decimal: 1 to 64, digits only.
std::optional<int> ParseCrcWidth(std::string_view text);
// A poly, init or xorout typed in hex: 1 to 16 digits only, no wider than width.
std::optional<std::uint64_t> ParseCrcValue(std::string_view text, int width);

} // namespace quillon
