#include "save/RenameReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

bool Exchange(const std::string& a, const std::string& b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

} // namespace

int RenameReplace(const std::string& from, const std::string& to) {
    if (Exchange(from, to)) {
        // from now names what to named. A directory put there meanwhile, or
        // an old file that cannot be removed, is exchanged back and left to
        // rename(), which fails or replaces as it would have.
        struct stat st {};
        if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(from.c_str()) == 0) {
            return 0;
        }
        if (!Exchange(from, to)) {
            return errno;
        }
    }
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace quillon
