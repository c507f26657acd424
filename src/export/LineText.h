#pragma once

#include "save/SafeFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillon {

// Whether an export goes on: given the data bytes of the file written so
// far, false once it is to stop (Cancel).
using ExportGoing = std::function<bool(std::int64_t)>;

// The text of a run of stream bytes lo..hi as lines of lineBytes bytes each
// (the last one shorter), at most maxLine characters a line, formatted
// straight into the file's buffer a piece at a time: format(off, n, out)
// writes the lines of bytes off..off+n-1 (whole lines) from out on and
// returns where they end. False when going said stop. (Formatting the
// pieces on several threads was measured no faster: the writes into the page
// cache take the time.)
template <typename Format>
bool WriteLineText(SafeFile& out, std::int64_t lo, std::int64_t hi, std::int64_t lineBytes,
                   std::size_t maxLine, const ExportGoing& going, std::int64_t before,
                   Format&& format) {
    constexpr std::int64_t kPieceLines = 2048;
    const std::int64_t pieceBytes = kPieceLines * lineBytes;
    const std::size_t pieceText = static_cast<std::size_t>(kPieceLines) * maxLine;
    for (std::int64_t off = lo; off <= hi && out.ok(); off += pieceBytes) {
        if (!going(before + off - lo)) {
            return false;
        }
        char* room = out.Reserve(pieceText);
        const char* end = format(off, std::min(pieceBytes, hi - off + 1), room);
        out.Advance(static_cast<std::size_t>(end - room));
    }
    return true;
}

} // namespace quillon
