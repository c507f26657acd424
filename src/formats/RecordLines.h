#pragma once

#include "formats/LineReader.h"
#include "formats/LoadContext.h"

#include <cstring>
#include <string_view>

namespace quillon {

// Hands each line to onRecord, which returns false to stop, until the text
// ends: at the end of the file or at a Ctrl+Z at the start of a line, the
// mark DOS tools put after the last line. A failed read is reported as such.
// Before each line, takeLines() may take any number of lines of its own
// straight from the reader's buffer (LineReader::Ahead), each one a record
// that onRecord would have taken without a word.
template <typename TakeLines, typename OnRecord>
void ForEachRecordLine(LoadContext& context, LineReader& lines, TakeLines&& takeLines,
                       OnRecord&& onRecord) {
    constexpr char kEndOfText = '\x1A';
    std::string_view line;
    for (;;) {
        takeLines();
        const LineReader::Status status = lines.Next(line);
        context.line = lines.lineNumber();
        if (status == LineReader::Status::End) {
            return;
        }
        if (status == LineReader::Status::Error) {
            context.Fail(MessageKind::ReadError, std::strerror(lines.errorNumber()));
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
