#pragma once

#include "load/LineReader.h"
#include "load/LoadContext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace quillon {

// Hands each line to onRecord, which returns false to stop, until the text
// ends: at the end of the file or at a Ctrl+Z at the start of a line, the
// mark DOS tools put after the last line. A failed read is reported as such.
// Before each line, takeLines() may take any number of lines of its own
// straight from the reader's buffer (LineReader::Ahead), each one a record
// that onRecord would have taken without a word; it returns false when it
// declines the line at hand, as not of its kind.
template <typename TakeLines, typename OnRecord>
void ForEachRecordLine(LoadContext& context, LineReader& lines, TakeLines&& takeLines,
                       OnRecord&& onRecord) {
    constexpr char kEndOfText = '\x1A';
    // Lines are offered to takeLines less and less often while it declines
    // them (after 1, 3, 7 ... and at most 63 lines), so that a file of lines
    // of another kind costs next to nothing more.
    constexpr int kLongestWait = 63;
    int wait = 0;
    int backoff = 0;
    // Long work is told of the bytes read every so many lines.
    constexpr std::uint32_t kLinesBetweenTicks = 0x4000;
    std::uint32_t tick = 0;
    std::string_view line;
    for (;;) {
        if (++tick == kLinesBetweenTicks) {
            tick = 0;
            if (!context.Going(lines.bytesRead(), 0)) {
                return;
            }
        }
        if (wait > 0) {
            --wait;
        } else if (takeLines()) {
            backoff = 0;
        } else {
            backoff = std::min(2 * backoff + 1, kLongestWait);
            wait = backoff;
        }
        const LineReader::Status status = lines.Next(line);
        context.line = lines.lineNumber();
        if (status == LineReader::Status::End) {
            return;
        }
        if (status == LineReader::Status::Error) {
            context.Fail(MessageKind::ReadError, lines.changed()
                                                     ? std::string(kChangedWhileRead)
                                                     : std::strerror(lines.errorNumber()));
            return;
        }
        if (!line.empty() && line.front() == kEndOfText) {
            return;
        }
        if (!onRecord(line)) {
            return;
        }
    }
}

template <typename OnRecord>
void ForEachRecordLine(LoadContext& context, LineReader& lines, OnRecord&& onRecord) {
    ForEachRecordLine(
        context, lines, [] {}, onRecord);
}

} // namespace quillon
