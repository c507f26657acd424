/*
 * Runs outside programs as child processes and turns what they print or write into byte strings
 * and address ranges that tests can compare with this program's own results. A window of a file
 * comes back as one string with the byte of its first address at index 0, whichever of two
 * srec_cat routes produced it. One parser reads the ranges of both srec_info and the intelhex
 * snippet. The tool lookups run once and are kept, and tests consult them before they call the
 * functions that need the tools.
 */
#include "peers/PeerTools.h"

#include "base/AddressText.h"
#include "support/TempDir.h"

#include <algorithm>
#include <sstream>

#ifndef QUILLON_INTELHEX_PYTHON
#define QUILLON_INTELHEX_PYTHON ""
#endif
#ifndef QUILLON_CRCCHECK_PYTHON
#define QUILLON_CRCCHECK_PYTHON ""
#endif

namespace quillon::test {

namespace {

constexpr std::int64_t kLastAddress = 0xFFFFFFFF;

// srec_cat cannot name the end of the address space as the end of a range
// (its filters fail on it), but its hex dump of the whole file shows every
// byte: "FFFFFFF0: 9B 3C ..  ..", a blank slot for a hole.
std::optional<std::string> SrecCatHexDumpWindow(const std::string& file, std::string_view format,
                                                std::int64_t first, std::int64_t last,
                                                std::string& error) {
    const ProcessResult r =
        RunProcess({"srec_cat", file, std::string(format), "-o", "-", "-hex-dump"});
    if (r.status != 0) {
        error = "srec_cat failed: " + r.err;
        return std::nullopt;
    }
    // Bytes that the dump leaves blank or never lists stay FF, so this route fills holes just as
    // the -fill route in SrecCatWindow does.
    std::string window(static_cast<std::size_t>(last - first + 1), '\xFF');
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::int64_t address = std::stoll(line.substr(0, colon), nullptr, 16);
        for (int i = 0; i < 16; ++i) {
            // Each byte takes two digits and a space, starting two places after the colon. With
            // the colon at 8, byte 0 is at 10, byte 1 at 13 and byte 15 at 55.
            const std::size_t at = colon + 2 + 3 * static_cast<std::size_t>(i);
            const std::int64_t a = address + i;
            // The length test must come first, since a short line would otherwise be indexed past
            // its end. The range test keeps the index into window valid, because the dump covers
            // the whole file.
            if (at + 2 > line.size() || line[at] == ' ' || a < first || a > last) {
                continue;
            }
            window[static_cast<std::size_t>(a - first)] =
                static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16));
        }
    }
    return window;
}

} // namespace

bool HaveSrecord() {
    // The static keeps the answer, so PATH is searched only once per test process.
    static const bool have = OnPath("srec_cat") && OnPath("srec_info");
    return have;
}

namespace {
// The interpreter the build found, else the first python3 on PATH, if it
// can import module.
std::string PythonWith(const std::string& configured, const std::string& module) {
    for (const std::string& candidate : {configured, std::string("python3")}) {
        // The import is really tried, so an interpreter without the module is passed over and the
        // next candidate gets its turn.
        if (!candidate.empty() && RunProcess({candidate, "-c", "import " + module}).status == 0) {
            return candidate;
        }
    }
    return std::string();
}
} // namespace

std::string IntelHexPython() {
    static const std::string python = PythonWith(QUILLON_INTELHEX_PYTHON, "intelhex");
    return python;
}

std::string CrcCheckPython() {
    static const std::string python = PythonWith(QUILLON_CRCCHECK_PYTHON, "crccheck");
    return python;
}

std::string SrecNumber(std::int64_t value) {
    return "0x" + HexDigits(static_cast<std::uint64_t>(value), 9);
}

std::optional<std::string> SrecCatWindow(const std::string& file, std::string_view format,
                                         std::int64_t first, std::int64_t last,
                                         std::string& error) {
    if (last == kLastAddress) {
        return SrecCatHexDumpWindow(file, format, first, last, error);
    }
    TempDir dir;
    const std::string out = dir.file("window.bin");
    const std::string begin = SrecNumber(first);
    // srec_cat ranges exclude their end, hence last + 1: a window of 0x10000 to 0x2FFFF ends at
    // 0x30000. For kLastAddress this would be 0x100000000, which is why that case has left above.
    const std::string end = SrecNumber(last + 1);
    // srec_cat applies the filters from left to right. The crop and the fill need the original
    // addresses, so the offset comes last; it moves the window to address 0, without which the
    // binary output would start with padding up to first.
    const ProcessResult r =
        RunProcess({"srec_cat", file, std::string(format), "-crop", begin, end, "-fill", "0xFF",
                    begin, end, "-offset", "-" + begin, "-o", out, "-binary"});
    if (r.status != 0) {
        error = "srec_cat failed: " + r.err;
        return std::nullopt;
    }
    return ReadFileBytes(out);
}

namespace {

// "Data:   0100 - 013F" and the continuation lines that follow it.
std::vector<DataRange> ParseRanges(const std::string& text, std::string_view marker) {
    std::vector<DataRange> ranges;
    std::istringstream in(text);
    std::string line;
    bool inData = false;
    while (std::getline(in, line)) {
        if (line.starts_with(marker)) {
            inData = true;
            line = line.substr(marker.size());
        } else if (!inData || line.empty() || line[0] != ' ') {
            // A line that does not start with a space ends the block, so indented lines under
            // other headings are not taken for ranges.
            inData = false;
            continue;
        }
        std::istringstream fields(line);
        std::string a, dash, b;
        // Both ends are inclusive hex numbers: "0100 - 013F" becomes 0x100 and 0x13F, 64 bytes.
        if (fields >> a >> dash >> b && dash == "-") {
            ranges.push_back({std::stoll(a, nullptr, 16), std::stoll(b, nullptr, 16)});
        }
    }
    return ranges;
}

} // namespace

std::vector<DataRange> SrecInfoRanges(const std::string& file, std::string_view format,
                                      std::string& error) {
    const ProcessResult r = RunProcess({"srec_info", file, std::string(format)});
    if (r.status != 0) {
        error = "srec_info failed: " + r.err;
        // A file without data gives an empty list too; only error, which is left untouched on
        // success, tells the two apart.
        return {};
    }
    return ParseRanges(r.out, "Data:");
}

ProcessResult RunIntelHexPython(const std::string& code, const std::vector<std::string>& args) {
    // Python puts "-c" in sys.argv[0], so args start at sys.argv[1]. The interpreter must have
    // been found beforehand, as QUILLON_REQUIRE_INTELHEX checks.
    std::vector<std::string> argv = {IntelHexPython(), "-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
}

IntelHexReading IntelHexRead(const std::string& file) {
    // The ranges as "Data: first - last" lines, the bytes into a file.
    static const std::string kCode = R"(
import sys
from intelhex import IntelHex
ih = IntelHex(sys.argv[1])
addresses = ih.addresses()
ranges = []
for a in addresses:
    if ranges and ranges[-1][1] == a - 1:
        ranges[-1][1] = a
    else:
        ranges.append([a, a])
for i, (a, b) in enumerate(ranges):
    print(('Data:   ' if i == 0 else '        ') + '%X - %X' % (a, b))
if ranges:
    with open(sys.argv[2], 'wb') as out:
        out.write(ih.tobinstr(start=ranges[0][0], end=ranges[-1][1]))
)";
    IntelHexReading reading;
    TempDir dir;
    const std::string out = dir.file("hull.bin");
    const ProcessResult r = RunIntelHexPython(kCode, {file, out});
    if (r.status != 0) {
        reading.error = "intelhex failed: " + r.err;
        return reading;
    }
    // The snippet prints in srec_info's layout, with the marker on the first line and spaces on
    // the rest, so ParseRanges serves here too. Addresses 10, 11, 12 and 20 print as 10 - 12 and
    // 20 - 20.
    reading.ranges = ParseRanges(r.out, "Data:");
    reading.bytes = ReadFileBytes(out);
    return reading;
}

std::string ImageBytes(const BufferArea& area, std::int64_t first, std::int64_t last) {
    // The range is inclusive, and last == first - 1 gives an empty string.
    return std::string(reinterpret_cast<const char*>(area.At(first)),
                       static_cast<std::size_t>(last - first + 1));
}

std::string FirstDifference(std::string_view a, std::string_view b, std::int64_t base) {
    if (a == b) {
        return {};
    }
    // With both ends given, mismatch stops at the shorter string. For "AB" and "ABC" with base
    // 0x100 it reports address 0x102.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const auto at = static_cast<std::int64_t>(mismatch.first - a.begin());
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at address " + AddressToHex(base + at);
}

} // namespace quillon::test
