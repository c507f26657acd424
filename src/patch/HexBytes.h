#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Why a text is not bytes.
enum class HexBytesError {
    Empty,       // no digit at all
    HexPrefix,   // a leading 0x: bytes are no number
    NotHexDigit, // a character other than a hex digit or a space
    SplitPair,   // a space between the two digits of one byte
    OddDigits,   // a digit left over at the end
};

struct ParsedHexBytes {
    std::vector<std::uint8_t> bytes;
    std::optional<HexBytesError> error;
    char refused = 0; // the character, for NotHexDigit
};

// Bytes as pairs of hex digits in either letter case ("DEADBEEF",
// "de ad be ef"): spaces may stand between pairs and around them, nothing
// else (tabs and line breaks are refused, as in a field).
ParsedHexBytes ParseHexBytes(std::string_view text);

// What is wrong, in words: "'G' is not a hex digit".
std::string HexBytesErrorText(const ParsedHexBytes& parsed);

} // namespace quillon
