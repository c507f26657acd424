#include "formats/BinaryReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quillon {

void ReadBinary(LoadContext& c, int fd, std::int64_t fileSize) {
    const std::int64_t a0 = c.windowFirst + c.state.LoadOffset;
    const std::int64_t end = std::min(a0 + fileSize - 1, c.windowLast);
    const std::int64_t start = std::max(a0, c.windowFirst);
    if (start > end) {
        return;
    }
    // Bytes that would land below the window are skipped, not read.
    off_t fileOffset = static_cast<off_t>(start - a0);
    std::uint8_t* dest = c.state.Buffer.At(start);
    std::int64_t left = end - start + 1;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 30));
        const ssize_t got = pread(fd, dest, want, fileOffset);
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
        dest += got;
        fileOffset += got;
        left -= got;
    }
}

} // namespace quillon
