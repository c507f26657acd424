#include "patch/HexBytes.h"

#include "base/AddressText.h"

namespace quillon {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

std::string CharacterWords(char c) {
    switch (c) {
    case '\t':
        return "a tab";
    case '\n':
    case '\r':
        return "a line break";
    default:
        break;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code >= 0x7F) {
        return "byte " + HexDigits(code, 2);
    }
    return std::string("'") + c + '\'';
}

} // namespace

ParsedHexBytes ParseHexBytes(std::string_view text) {
    ParsedHexBytes parsed;
    const auto fail = [&](HexBytesError error) {
        parsed.bytes.clear();
        parsed.error = error;
        return parsed;
    };
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string_view::npos && text.size() - start >= 2 && text[start] == '0' &&
        (text[start + 1] == 'x' || text[start + 1] == 'X')) {
        return fail(HexBytesError::HexPrefix);
    }
    parsed.bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (!IsHexDigit(c)) {
            parsed.refused = c;
            return fail(HexBytesError::NotHexDigit);
        }
        if (i + 1 == text.size()) {
            return fail(HexBytesError::OddDigits);
        }
        const char low = text[i + 1];
        if (low == ' ') {
            return fail(HexBytesError::SplitPair);
        }
        if (!IsHexDigit(low)) {
            parsed.refused = low;
            return fail(HexBytesError::NotHexDigit);
        }
        parsed.bytes.push_back(static_cast<std::uint8_t>(DigitValue(c) * 16 + DigitValue(low)));
        i += 2;
    }
    if (parsed.bytes.empty()) {
        return fail(HexBytesError::Empty);
    }
    return parsed;
}

std::string HexBytesErrorText(const ParsedHexBytes& parsed) {
    if (!parsed.error) {
        return {};
    }
    switch (*parsed.error) {
    case HexBytesError::Empty:
        return "no bytes given";
    case HexBytesError::HexPrefix:
        return "bytes take no 0x: give pairs of hex digits";
    case HexBytesError::NotHexDigit:
        return CharacterWords(parsed.refused) + " is not a hex digit";
    case HexBytesError::SplitPair:
        return "a space between the two digits of a byte";
    case HexBytesError::OddDigits:
        return "an odd number of hex digits";
    }
    return {};
}

} // namespace quillon
