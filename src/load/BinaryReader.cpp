#include "load/BinaryReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

void ReadBinary(LoadContext& c, int fd, std::int64_t fileSize) {
    // The file's first byte belongs at the window's first address.
    const Landing landing = c.placement.LocateNoting(c.placement.windowFirst(), fileSize);
    if (landing.outside || landing.count == 0) {
        return;
    }
    // Bytes that would land below the window are skipped, not read.
    auto fileOffset = static_cast<off_t>(landing.skip);
    std::int64_t address = landing.start;
    std::int64_t left = landing.count;
    // Long work hears of each piece; others read in pieces of 1 GiB.
    const std::int64_t piece = c.state.Progress != nullptr ? std::int64_t{64} << 20 : 1 << 30;
    while (left > 0) {
        if (!c.Going(landing.count - left, landing.count)) {
            return;
        }
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, piece));
        const ssize_t got =
            c.placement.Write(address, want, 0, [&](std::uint8_t* dst, std::size_t n) {
                return pread(fd, dst, n, fileOffset);
            });
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            c.Fail(MessageKind::ReadError, std::strerror(errno));
            return;
        }
        if (got == 0) {
            c.Fail(MessageKind::ReadError, kChangedWhileRead);
            return;
        }
        address += got;
        fileOffset += got;
        left -= got;
    }
    // A file that grew meanwhile was not the one whose size placed it.
    struct stat now {};
    if (fstat(fd, &now) == 0 && now.st_size != fileSize) {
        c.Fail(MessageKind::ReadError, kChangedWhileRead);
    }
}

} // namespace quillon
