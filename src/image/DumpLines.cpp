/*
 * Turns a stretch of the image into hex text row by row, reading each byte through At and ending
 * early where the image ends.
 */
#include "image/DumpLines.h"

#include "base/AddressText.h"

#include <algorithm>

namespace quillon {

std::vector<std::string> DumpLines(const BufferArea& area, std::int64_t start) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    if (!area.Contains(start)) {
        return lines;
    }
    for (int i = 0; i < kDumpLines; ++i) {
        const std::int64_t s = start + std::int64_t{i} * kDumpLineBytes;
        if (s > area.Last) {
            break;
        }
        // The last row may be short: with Last at s + 5, e becomes Last and the row holds 6 hex
        // pairs.
        const std::int64_t e = std::min(s + kDumpLineBytes - 1, area.Last);
        std::string text = AddressToHex(s) + "  ";
        for (std::int64_t a = s; a <= e; ++a) {
            const std::uint8_t b = *area.At(a);
            text += kDigits[b >> 4];
            text += kDigits[b & 0xF];
        }
        lines.push_back(std::move(text));
    }
    return lines;
}

} // namespace quillon
