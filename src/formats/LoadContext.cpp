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

void LoadContext::MarkPlaced(std::int64_t start, std::int64_t end) {
    if (start <= end) {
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
