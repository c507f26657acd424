#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The value of the leading hexadecimal digits of text; 0 when there are none.
// Saturates instead of wrapping for texts longer than 16 digits.
std::uint64_t HexValue(std::string_view text);

// hi = HexValue of the first 4 characters, lo = HexValue of the last 4;
// the address is hi * 65536 + lo. Short texts overlap ("12" gives 00120012).
std::int64_t HexToAddress(std::string_view text);

// The last 8 characters of "0000000" followed by text.
std::string PadAddressText(std::string_view text);

// The address as 8 upper-case hex digits.
std::string AddressToHex(std::int64_t address);

// The last address of a span that may run past FFFFFFFF: 8 digits inside
// the address space, 9 past it, so that a span never reads as wrapping.
std::string SpanEndToHex(std::int64_t address);

// value as exactly width upper-case hex digits (the low digits when wider).
std::string HexDigits(std::uint64_t value, int width);

bool IsHexDigit(char c);

} // namespace quillon
