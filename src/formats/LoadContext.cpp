/*
 * Keeps the books of a load: which addresses it wrote, from which lines, and whether it failed.
 * Place extends a pending run while records follow on; NoteOutsideRun starts a new one, and
 * FlushRun hands the finished run to the written ranges, at the latest from the destructor.
 * PlaceInWindow clips a record to the window.
 */
#include "formats/LoadContext.h"

#include "image/AddressText.h"

#include <algorithm>

namespace quillon {

void LoadContext::Fail(MessageKind kind, std::string detail, bool flagFirst) {
    if (flagFirst) {
        state.ErrorFlag = kErrorSet;
    }
    failed = true;
    sink.Show(MakeMessage(kind, file, line, std::move(detail)));
    state.ErrorFlag = kErrorSet;
}

void LoadContext::SumError(unsigned expected, unsigned found) {
    Fail(MessageKind::SumError,
         "expected " + HexByteText(expected) + ", found " + HexByteText(found));
}

void LoadContext::FlushRun() {
    if (runEnd >= runFirst) {
        state.Written.AddRun(runFirst, runEnd, Source(), RangeLine(runFirstLine),
                             RangeLine(runLastLine));
    }
    // An empty run: a second flush adds nothing, and no address from 0 up equals runEnd + 1, so
    // the next record cannot extend it.
    runFirst = 0;
    runEnd = -2;
}

void LoadContext::NoteOutsideRun(std::int64_t start, const std::uint8_t* bytes, std::size_t n) {
    // The pending run must be in the written ranges before the look-up below, or a record
    // overlapping it would pass as landing on untouched addresses.
    FlushRun();
    WrittenRanges& written = state.Written;
    const std::int64_t end = start + static_cast<std::int64_t>(n) - 1;
    const std::int64_t next = written.NextWrittenFrom(start);
    if (next <= end) {
        // Over bytes written before: compare them.
        written.NoteLoad(state.Buffer, start, bytes, n, Source(), RangeLine(line));
        return;
    }
    runFirst = start;
    runEnd = end;
    runLimit = next;
    runFirstLine = runLastLine = line;
}

void LoadContext::MarkPlaced(std::int64_t start, std::int64_t end) {
    FlushRun();
    if (start <= end && tracking) {
        state.Written.MarkWritten(start, end, Source());
    }
}

std::string HexByteText(unsigned value) {
    return HexDigits(value, 2);
}

std::string NotHexDetail(int column) {
    return "not a hexadecimal digit at column " + std::to_string(column);
}

Placement PlaceInWindow(std::int64_t addr, std::int64_t lastDataAddr, std::int64_t windowFirst,
                        std::int64_t windowLast) {
    // For a window 0x100 to 0x1FF, a record at 0xF8 to 0x107 gives start 0x100, end 0x107 and skip
    // 8.
    Placement p;
    if (addr >= windowFirst) {
        if (addr > windowLast) {
            return p;
        }
        p.start = addr;
    } else {
        if (lastDataAddr < windowFirst) {
            return p;
        }
        p.start = windowFirst;
    }
    p.outside = false;
    p.end = std::min(lastDataAddr, windowLast);
    p.skip = p.start - addr;
    return p;
}

} // namespace quillon
