/*
 * Turns a step log back into the shell command that would repeat it. CommandOf prints the program
 * name and the image range, then sends each step through StepWords, which picks the option words
 * by the step's type, and AppendLine, which quotes and joins them; StepCommand does the same for a
 * single step. Words stay raw until AppendLine, so each is quoted exactly once. The log is only
 * read, and nothing is kept between calls.
 */
#include "steps/CommandPrinter.h"

#include "base/AddressText.h"
#include "records/Uf2Families.h"
#include "sums/ChecksumCatalogue.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace quillon {

namespace {

constexpr std::string_view kProgram = "quillon-batch";
constexpr std::string_view kIndent = "    ";

// A word made up of these characters alone goes out without quotes, so a character added here must
// mean nothing to the shell at any place in a word. Bytes outside ASCII fail every test and so get
// their word quoted.
bool IsPlainCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("_-+=.,/:@%").find(c) != std::string_view::npos;
}

std::string RangeText(std::int64_t first, std::int64_t last) {
    return AddressToHex(first) + '-' + AddressToHex(last);
}

std::string ByteText(int data) {
    return HexDigits(static_cast<std::uint64_t>(data), 2);
}

// A sign only when negative: the offset field's form.
std::string OffsetText(std::int64_t offset) {
    // The sign is split off first, so AddressToHex gets the magnitude: an offset of -0x200 is
    // printed as a minus and the digits of 0x200.
    return offset < 0 ? '-' + AddressToHex(-offset) : AddressToHex(offset);
}

std::string CrcValueText(std::uint64_t value, int width) {
    // The width in bits is rounded up to whole hex digits: 16 bits give 19 / 4 = 4 digits, 5 bits
    // give 8 / 4 = 2.
    return HexDigits(value, (width + 3) / 4);
}

// The pairs are joined without spaces so that the bytes stay one shell word: DE, AD and BE give
// DEADBE.
std::string BytesText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += HexDigits(b, 2);
    }
    return text;
}

// A digest is stored in its own order: it has no --endian.
bool IsDigestName(const std::string& name) {
    const std::optional<ChecksumAlgorithm> algorithm = FindChecksumAlgorithm(name);
    // A name the catalogue does not have counts as no digest, so StepWords prints --endian for it.
    return algorithm && IsDigest(*algorithm);
}

using Words = std::vector<std::string>;

// The visit compiles the lambda once per step type, and if constexpr keeps just the branch for
// that type. An option and its value must be separate elements: joined by a space in one element,
// they would be quoted as a single word.
Words StepWords(const LoggedStep& step, const StepLog& log) {
    return std::visit(
        [&](const auto& s) -> Words {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, LoggedLoad>) {
                Words words{"--load", s.path};
                // If either end differs from the image's range, both are printed; a window equal
                // to the whole image is left out.
                if (s.windowFirst != log.first() || s.windowLast != log.last()) {
                    words.insert(words.end(), {"--window", RangeText(s.windowFirst, s.windowLast)});
                }
                if (s.offset != 0) {
                    words.insert(words.end(), {"--offset", OffsetText(s.offset)});
                }
                if (!s.format.empty()) {
                    words.insert(words.end(), {"--as", s.format});
                }
                if (s.family) {
                    words.insert(words.end(), {"--family", Uf2FamilyWord(*s.family)});
                }
                // This tests for presence, not for the value, so an alt of 0 is still printed.
                if (s.alt) {
                    words.insert(words.end(), {"--alt", std::to_string(*s.alt)});
                }
                return words;
            } else if constexpr (std::is_same_v<T, LoggedBlockStore>) {
                return {"--fill", RangeText(s.first, s.last), ByteText(s.data)};
            } else if constexpr (std::is_same_v<T, LoggedFillGaps>) {
                return {"--fill-gaps", RangeText(s.first, s.last), ByteText(s.data)};
            } else if constexpr (std::is_same_v<T, LoggedPutBytes>) {
                return {"--put", AddressToHex(s.address), BytesText(s.bytes)};
            } else if constexpr (std::is_same_v<T, LoggedPutNumber>) {
                // The value takes two digits for each byte of its width, so a width of 4 asks for
                // eight.
                return {"--put-number",
                        AddressToHex(s.address),
                        HexDigits(s.value, 2 * s.width),
                        "--width",
                        std::to_string(s.width),
                        "--endian",
                        s.bigEndian ? "BE" : "LE"};
            } else if constexpr (std::is_same_v<T, LoggedPutString>) {
                Words words{"--put-string", AddressToHex(s.address), s.text};
                if (s.nul) {
                    words.emplace_back("--nul");
                }
                return words;
            } else if constexpr (std::is_same_v<T, LoggedPatternFill>) {
                return {"--fill-pattern", RangeText(s.first, s.last), BytesText(s.pattern)};
            } else if constexpr (std::is_same_v<T, LoggedClear>) {
                return {"--clear", RangeText(s.first, s.last)};
            } else {
                // A new step type without a branch of its own ends up here and stops the build,
                // rather than being printed as a checksum.
                static_assert(std::is_same_v<T, LoggedChecksumStore>);
                Words words{"--checksum", RangeText(s.first, s.last), "--algorithm", s.algorithm};
                // A catalogue algorithm is fully given by its name; a custom one needs its whole
                // model, the same split AlgorithmOf makes when the step is replayed.
                if (s.custom) {
                    words.insert(words.end(),
                                 {"--width", std::to_string(s.width), "--poly",
                                  CrcValueText(s.poly, s.width), "--init",
                                  CrcValueText(s.init, s.width), "--refin", s.refin ? "YES" : "NO",
                                  "--refout", s.refout ? "YES" : "NO", "--xorout",
                                  CrcValueText(s.xorout, s.width)});
                }
                words.insert(words.end(), {"--store", AddressToHex(s.address)});
                if (!IsDigestName(s.algorithm)) {
                    words.insert(words.end(), {"--endian", s.bigEndian ? "BE" : "LE"});
                }
                return words;
            }
        },
        step);
}

void AppendLine(std::string& out, const Words& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += ShellQuoted(words[i]);
    }
}

} // namespace

std::string ShellQuoted(std::string_view word) {
    // An empty word must be quoted, or it would vanish from the command and the next word would be
    // read in its place.
    bool plain = !word.empty();
    for (const char c : word) {
        plain = plain && IsPlainCharacter(c);
    }
    if (plain) {
        return std::string(word);
    }
    // Inside single quotes every character stands for itself but the quote,
    // which ends the quoting, is given escaped and quoting starts again.
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            // The word it's comes out as 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string CommandOf(const StepLog& log) {
    std::string out;
    AppendLine(out, {std::string(kProgram), "--image", RangeText(log.first(), log.last())});
    for (const LoggedStep& step : log.steps()) {
        // The continuation goes before each step, not after it, so the last line has none and a
        // log without steps gives a single plain line.
        out += " \\\n";
        out += kIndent;
        AppendLine(out, StepWords(step, log));
    }
    out += '\n';
    return out;
}

std::string StepCommand(const LoggedStep& step, const StepLog& log) {
    std::string out;
    AppendLine(out, StepWords(step, log));
    return out;
}

} // namespace quillon
