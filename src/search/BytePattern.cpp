/*
 * Turns a search text, hex pairs or plain characters, into the parallel bytes and match lists that
 * BytePattern::Matches walks. Both parsers append to the two lists together, so they stay equally
 * long. At the first fault the partial pattern is dropped and Failed returns the error with its
 * offset.
 */
#include "search/BytePattern.h"

#include "base/AddressText.h"

namespace quillon {

namespace {

int HexNibble(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return c - 'A' + 10;
}

bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

PatternParse Failed(PatternError error, std::size_t offset) {
    PatternParse result;
    result.error = error;
    result.offset = offset;
    return result;
}

} // namespace

PatternParse ParseHexPattern(std::string_view text) {
    PatternParse result;
    BytePattern& p = result.pattern;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        // A lone last character has no partner. A blank inside a pair, as in "D E", fails further
        // down, also with the pair's offset.
        if (i + 1 >= text.size()) {
            return Failed(PatternError::BadHex, i);
        }
        const char a = text[i];
        const char b = text[i + 1];
        if (a == '?' && b == '?') {
            // Only a filler that keeps the two lists in step; Matches ignores it for Any.
            p.bytes.push_back(0);
            p.match.push_back(BytePattern::Match::Any);
        } else if (IsHexDigit(a) && IsHexDigit(b)) {
            p.bytes.push_back(static_cast<std::uint8_t>(HexNibble(a) * 16 + HexNibble(b)));
            p.match.push_back(BytePattern::Match::Exact);
        } else {
            return Failed(PatternError::BadHex, i);
        }
        i += 2;
    }
    if (p.bytes.empty()) {
        return Failed(PatternError::Empty, 0);
    }
    return result;
}

PatternParse ParseTextPattern(std::string_view text, bool matchCase) {
    if (text.empty()) {
        return Failed(PatternError::Empty, 0);
    }
    PatternParse result;
    BytePattern& p = result.pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            return Failed(PatternError::NotAscii, i);
        }
        p.bytes.push_back(c);
        // Only letters may fold: clearing bit 5 would also make '[' (5B) equal to '{' (7B).
        p.match.push_back(!matchCase && IsLetter(c) ? BytePattern::Match::EitherCase
                                                    : BytePattern::Match::Exact);
    }
    return result;
}

} // namespace quillon
