/*
 * Copies the bytes Locate kept for a record into the image through Write.
 */
#include "formats/RecordPlacement.h"

namespace quillon {

void RecordPlacement::PutOutsideRun(const Landing& l, const std::uint8_t* data, std::int64_t line) {
    Write(l.start, static_cast<std::size_t>(l.count), line, [&](std::uint8_t* dst, std::size_t n) {
        // The first skip bytes lie below the window.
        PlaceBytes(dst, data + l.skip, n);
        return n;
    });
}

} // namespace quillon
