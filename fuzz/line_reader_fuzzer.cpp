// LineReader against a plain splitter. The input goes after filler lines that
// bring it to the edge of the reader's first chunk, so lines that straddle a
// refill, and over-long lines cut there, are read as often as short files.
#include "FuzzLoad.h"
#include "load/LineReader.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using quillon::LineReader;
using quillon::fuzz::Violation;

constexpr std::size_t kFillerLine = 64; // 63 characters and an LF
constexpr std::size_t kFirstRead = LineReader::kChunk + LineReader::kLineCap;
constexpr std::size_t kFillerBase = (kFirstRead - 2048) / kFillerLine * kFillerLine;

std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && s[j] != '\r' && s[j] != '\n') {
            ++j;
        }
        lines.emplace_back(s.substr(i, std::min(j - i, LineReader::kLineCap)));
        if (j == s.size()) {
            break;
        }
        j += (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ? 2 : 1;
        i = j;
    }
    return lines;
}

// Lines of 63 characters and an LF, enough to reach past the first refill.
const std::string& Filler() {
    static const std::string filler = [] {
        std::string s;
        while (s.size() < kFillerBase + 64 * kFillerLine) {
            s += std::string(kFillerLine - 1, 'F') + '\n';
        }
        return s;
    }();
    return filler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quillon::fuzz::MemoryFile file;
    quillon::fuzz::LoadCase c;
    if (!quillon::fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    // Small files as they are, or placed within 2 KiB either side of the
    // first refill.
    const std::size_t filler = (c.choice & 0x40) ? kFillerBase + (c.choice & 63) * kFillerLine : 0;
    std::string content = Filler().substr(0, filler);
    content += c.file;
    file.Set(content);

    const std::vector<std::string> expected = Split(c.file);
    LineReader reader(file.fd());
    std::string_view line;
    const std::size_t fillerLines = filler / kFillerLine;
    std::size_t n = 0;
    for (;;) {
        const LineReader::Status status = reader.Next(line);
        if (status == LineReader::Status::Error) {
            Violation("read error on a memory file");
        }
        if (status == LineReader::Status::End) {
            break;
        }
        if (n < fillerLines) {
            if (line.size() != kFillerLine - 1) {
                Violation("a filler line was misread");
            }
        } else if (n - fillerLines >= expected.size() || line != expected[n - fillerLines]) {
            Violation("a line differs from the plain split");
        }
        ++n;
        if (reader.lineNumber() != static_cast<std::int64_t>(n)) {
            Violation("the line number is not the count of lines read");
        }
    }
    if (n != fillerLines + expected.size()) {
        Violation("the number of lines differs from the plain split");
    }
    return 0;
}
