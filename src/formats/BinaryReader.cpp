/*
 * Loads a raw binary file into the image, its first byte meant for the window's first address plus
 * LoadOffset, and clips it to the window. Each pass reads one span, either straight into the image
 * and then noted through MarkPlaced, or into a side buffer handed to Place. A read error or early
 * end of file stops the load through Fail, and spans already placed stay.
 */
#include "formats/BinaryReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace quillon {

void ReadBinary(LoadContext& c, int fd, std::int64_t fileSize) {
    const std::int64_t a0 = c.windowFirst + c.state.LoadOffset;
    const std::int64_t end = std::min(a0 + fileSize - 1, c.windowLast);
    // With LoadOffset -16, a0 lies 16 below the window, so start becomes windowFirst and reading
    // begins at file offset 16.
    const std::int64_t start = std::max(a0, c.windowFirst);
    if (start > end) {
        return;
    }
    // Bytes that would land below the window are skipped, not read.
    off_t fileOffset = static_cast<off_t>(start - a0);
    std::int64_t address = start;
    std::int64_t left = end - start + 1;
    // Where bytes were written before, the new ones are read aside first, so
    // that they can be compared with the old ones (see LoadContext::Place).
    constexpr std::int64_t kAside = std::int64_t{1} << 16;
    std::unique_ptr<std::uint8_t[]> aside;
    while (left > 0) {
        std::int64_t span = std::min<std::int64_t>(left, 1 << 30);
        // Up to 1 GiB is tested at once; one written byte anywhere in it cuts this pass to 64 KiB,
        // and the remainder is tested again on the next pass.
        const bool compare = c.state.Written.Tracking() &&
                             c.state.Written.AnyWritten(address, address + span - 1);
        if (compare) {
            span = std::min(span, kAside);
            if (!aside) {
                aside = std::make_unique<std::uint8_t[]>(kAside);
            }
        }
        std::uint8_t* dest = compare ? aside.get() : c.state.Buffer.At(address);
        const ssize_t got = pread(fd, dest, static_cast<std::size_t>(span), fileOffset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            c.Fail(MessageKind::ReadError, std::strerror(errno));
            return;
        }
        if (got == 0) {
            c.Fail(MessageKind::ReadError, "the file became shorter while it was read");
            return;
        }
        if (compare) {
            c.Place(address, dest, static_cast<std::size_t>(got));
        } else {
            c.MarkPlaced(address, address + got - 1);
        }
        address += got;
        fileOffset += got;
        left -= got;
    }
}

} // namespace quillon
