/*
 * Writes an export as C source: a byte array for each span, followed by constants for its address
 * and size. A full-range export gives one array that bears the plain symbol; a written-only export
 * numbers its arrays from 0 and ends with their count. The data lines are formatted by a callback
 * handed to WriteLineText, and when that reports a stop nothing more is written.
 */
#include "base/AddressText.h"
#include "export/ContainerWriters.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillon {

namespace {

constexpr std::int64_t kLineBytes = 16;
constexpr std::string_view kIndent = "    ";
// An indent, 16 bytes of "0xAB, " and a line end, and the two spare
// characters the last byte's store writes past its text.
constexpr std::size_t kMaxLine = 4 + 6 * kLineBytes + 2 + 2;

// "0xAB, " for every byte value, kept whole so that a byte is one store.
constexpr std::array<std::array<char, 8>, 256> kByteTexts = [] {
    std::array<std::array<char, 8>, 256> t{};
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t b = 0; b < 256; ++b) {
        t[b] = {'0', 'x', kDigits[b >> 4], kDigits[b & 0xF], ',', ' ', 0, 0};
    }
    return t;
}();

class Text {
  public:
    Text(SafeFile& out, bool crlf) : out_(out), end_(crlf ? "\r\n" : "\n") {}
    void Line(const std::string& text) {
        out_.Write(text);
        out_.Write(end_);
    }
    std::string_view end() const { return end_; }

  private:
    SafeFile& out_;
    std::string_view end_;
};

// False when going said stop.
bool PutArray(SafeFile& out, Text& text, const ExportBytes& bytes, const std::string& name,
              std::int64_t address, const StreamSpan& s, const ExportGoing& going,
              std::int64_t before) {
    const std::int64_t size = s.hi - s.lo + 1;
    text.Line("const uint8_t " + name + "[" + std::to_string(size) + "] = {");
    const std::string_view lineEnd = text.end();
    const auto lines = [&](std::int64_t from, std::int64_t count, char* at) {
        std::uint8_t scratch[kLineBytes];
        for (std::int64_t off = from; off < from + count;) {
            // The last line may be short: 20 bytes give lines of 16 and 4. The loop condition
            // keeps n at 1 or more, so there is always a trailing space to step back over below.
            const auto n = static_cast<std::size_t>(std::min(kLineBytes, from + count - off));
            const std::uint8_t* data = bytes.Get(off, n, scratch);
            at = std::copy(kIndent.begin(), kIndent.end(), at);
            // Each copy runs two characters into the place of the next one, so the bytes must be
            // stored in ascending order.
            for (std::size_t i = 0; i < n; ++i) {
                std::copy_n(kByteTexts[data[i]].data(), 8, at); // two spare characters
                at += 6;
            }
            // The comma before the space stays, also after the array's last byte, where C allows
            // it.
            --at; // no space at the line's end
            at = std::copy(lineEnd.begin(), lineEnd.end(), at);
            off += static_cast<std::int64_t>(n);
        }
        return at;
    };
    if (!WriteLineText(out, s.lo, s.hi, kLineBytes, kMaxLine, going, before, lines)) {
        return false;
    }
    text.Line("};");
    text.Line("const uint32_t " + name + "_address = 0x" +
              HexDigits(static_cast<std::uint64_t>(address), 8) + "u;");
    text.Line("const uint32_t " + name + "_size = " + std::to_string(size) + "u;");
    return true;
}

} // namespace

void WriteCArray(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
                 const ExportOptions& o, const ExportGoing& going) {
    Text text(out, o.lineEnd == LineEnd::CrLf);
    text.Line("#include <stdint.h>");
    if (!o.writtenOnly) {
        text.Line("");
        PutArray(out, text, bytes, file.symbol, file.fileBase, file.spans.front(), going, 0);
        return;
    }
    std::int64_t done = 0;
    for (std::size_t i = 0; i < file.spans.size(); ++i) {
        text.Line("");
        // With a base of 08000000, a second span that starts at offset 100 (hex) becomes symbol_1
        // with the address 0x08000100u.
        if (!PutArray(out, text, bytes, file.symbol + "_" + std::to_string(i),
                      file.fileBase + file.spans[i].lo, file.spans[i], going, done)) {
            return;
        }
        // Carries the bytes of the finished arrays into the next call, so that the progress told
        // to going does not start again at 0 with each array.
        done += file.spans[i].hi - file.spans[i].lo + 1;
    }
    text.Line("");
    text.Line("const uint32_t " + file.symbol + "_count = " + std::to_string(file.spans.size()) +
              "u;");
}

} // namespace quillon
