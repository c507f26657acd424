/*
 * Writes a file's spans as TI-TXT: an "@" address line for each span, its bytes as lines of hex
 * pairs, and a closing "q". WriteTiTxt formats the address itself and hands the data to
 * WriteLineText, which calls back for each piece of whole lines. Text goes straight into room
 * reserved in the SafeFile, so each Reserve must cover the longest text before Advance.
 */
#include "base/AddressText.h"
#include "export/ContainerWriters.h"
#include "records/HexEncode.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillon {

namespace {

constexpr std::int64_t kLineBytes = 16;
// "@" and eight digits, or 16 bytes of three characters; and a line end.
constexpr std::size_t kMaxLine = 3 * kLineBytes + 2;

char* EndLine(char* out, bool crlf) {
    if (crlf) {
        *out++ = '\r';
    }
    *out++ = '\n';
    return out;
}

// "AB CD EF": one space between bytes, none at the end.
char* PutLine(char* out, const std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<char, 2>& pair = kHexPairs[data[i]];
        out[0] = pair[0];
        out[1] = pair[1];
        out[2] = ' ';
        out += 3;
    }
    return out - 1;
}

} // namespace

void WriteTiTxt(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file, bool crlf,
                const ExportGoing& going) {
    std::int64_t done = 0;
    for (const StreamSpan& s : file.spans) {
        // At least four digits, as the format's programmers write them.
        const std::int64_t address = file.fileBase + s.lo;
        // Widens only as needed: FFFF keeps four digits, 10000 takes five.
        int width = 4;
        while (width < 8 && (address >> (4 * width)) != 0) {
            ++width;
        }
        const std::string digits = HexDigits(static_cast<std::uint64_t>(address), width);
        char* room = out.Reserve(digits.size() + 3);
        room[0] = '@';
        char* end = EndLine(std::copy(digits.begin(), digits.end(), room + 1), crlf);
        out.Advance(static_cast<std::size_t>(end - room));
        const auto lines = [&](std::int64_t from, std::int64_t count, char* at) {
            std::uint8_t scratch[kLineBytes];
            for (std::int64_t off = from; off < from + count;) {
                const auto n = static_cast<std::size_t>(std::min(kLineBytes, from + count - off));
                at = EndLine(PutLine(at, bytes.Get(off, n, scratch), n), crlf);
                off += static_cast<std::int64_t>(n);
            }
            return at;
        };
        // On a stop the closing "q" is left out too.
        if (!WriteLineText(out, s.lo, s.hi, kLineBytes, kMaxLine, going, done, lines)) {
            return;
        }
        // Carries the count across spans, so going hears a total for the whole file.
        done += s.hi - s.lo + 1;
    }
    char* room = out.Reserve(3);
    room[0] = 'q';
    out.Advance(static_cast<std::size_t>(EndLine(room + 1, crlf) - room));
}

} // namespace quillon
