#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillon {

// What Find looks for: bytes, each fixed, any byte (a ?? of a hex pattern),
// or an ASCII letter of either case (text without Match Case).
struct BytePattern {
    enum class Match : std::uint8_t { Exact, Any, EitherCase };
    std::vector<std::uint8_t> bytes;
    std::vector<Match> match;

    std::size_t size() const { return bytes.size(); }
    bool Matches(const std::uint8_t* at) const {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            switch (match[i]) {
            case Match::Exact:
                if (at[i] != bytes[i]) {
                    return false;
                }
                break;
            case Match::Any:
                break;
            case Match::EitherCase:
                // bytes[i] is a letter: clearing bit 5 folds exactly its two cases.
                if ((at[i] & 0xDF) != (bytes[i] & 0xDF)) {
                    return false;
                }
                break;
            }
        }
        return true;
    }
};

enum class PatternError {
    None,
    Empty,    // nothing to look for
    BadHex,   // not a hex pair or ?? at offset
    NotAscii, // a text character outside ASCII at offset
};

struct PatternParse {
    BytePattern pattern;
    PatternError error = PatternError::None;
    // Where in the text the fault lies (for a message that points at it).
    std::size_t offset = 0;
    bool ok() const { return error == PatternError::None; }
};

// "DE AD BE EF", "DEADBEEF", "DE ?? EF": hex pairs (either case) or ??,
// with spaces anywhere between pairs but never inside one.
PatternParse ParseHexPattern(std::string_view text);
// The text's bytes as they stand; without matchCase a letter matches in
// either case. Only ASCII is taken.
PatternParse ParseTextPattern(std::string_view text, bool matchCase);

} // namespace quillon
