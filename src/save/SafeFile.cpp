#include "save/SafeFile.h"

#include "save/InterruptCleanup.h"
#include "save/RenameNoReplace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quillon {

namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the umask, like any new file
constexpr mode_t kPermissionBits = 07777;
// The temporary name adds a dot and a 7-character suffix to the target's
// name; a long name is cut so that the result still fits NAME_MAX.
constexpr std::size_t kMaxNameInTemp = 200;
constexpr int kCreateAttempts = 100;

std::string FollowSymlink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    // Replace the file the link points to and keep the link itself, as
    // writing through the link would.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path; // a dangling link: it is replaced by the file
    }
    std::string out = resolved;
    std::free(resolved);
    return out;
}

std::string RandomSuffix() {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
    std::string out(6, '0');
    for (char& c : out) {
        c = kChars[pick(generator)];
    }
    return out;
}

std::string& StandardOutputName() {
    static std::string name;
    return name;
}

} // namespace

void SetStandardOutputName(std::string_view name) {
    StandardOutputName() = std::string(name);
}

bool IsStandardOutputName(std::string_view path) {
    return !StandardOutputName().empty() && path == StandardOutputName();
}

SafeFile::SafeFile(std::string targetPath) : target_(std::move(targetPath)) {}

SafeFile::~SafeFile() {
    if (!committed_) {
        Discard();
    }
}

bool SafeFile::Open() {
    if (IsStandardOutputName(target_)) {
        stream_ = true;
        fd_ = STDOUT_FILENO;
        buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
        return true;
    }
    target_ = FollowSymlink(target_);

    // What is there now is what the user agreed to replace; a name that is
    // free now must still be free at the rename (Commit).
    struct stat st {};
    replaceTarget_ = lstat(target_.c_str(), &st) == 0;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        Fail(EISDIR);
        return false;
    }
    // A file the user may not write is not replaced behind their back, even
    // where the directory would allow it: protecting a release image with
    // chmod a-w must keep it.
    if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(errno);
        return false;
    }

    const std::size_t slash = target_.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string prefix = dir + "." + name.substr(0, kMaxNameInTemp) + ".";

    // O_EXCL with a fresh name does what mkstemp does, but with the mode a new
    // file would get, so that the umask applies without querying it. An
    // interrupt cannot come between creating the file and registering it.
    const InterruptBlock block;
    for (int attempt = 0; attempt < kCreateAttempts && fd_ < 0; ++attempt) {
        temp_ = prefix + RandomSuffix();
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int err = errno;
        temp_.clear();
        Fail(err);
        return false;
    }
    RegisterTempFile(temp_.c_str());
    // A replaced file keeps its permissions.
    if (exists && fchmod(fd_, st.st_mode & kPermissionBits) != 0) {
        Fail(errno);
        Discard();
        return false;
    }
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return true;
}

void SafeFile::Write(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const char*>(data);
    if (n >= kBufferSize / 2) {
        // Large blocks (a binary image) go straight from the caller's memory.
        WriteThrough(bytes, n);
        return;
    }
    std::memcpy(Reserve(n), bytes, n);
    Advance(n);
}

void SafeFile::WriteThrough(const void* data, std::size_t n) {
    Flush();
    WriteOut(static_cast<const char*>(data), n);
}

void SafeFile::Flush() {
    WriteOut(buffer_.get(), used_);
    used_ = 0;
}

void SafeFile::WriteOut(const char* data, std::size_t n) {
    if (copyFd_ >= 0) {
        for (std::size_t done = 0; done < n && ok();) {
            const ssize_t written = write(copyFd_, data + done, n - done);
            if (written < 0) {
                if (errno != EINTR) {
                    Fail(errno);
                }
                continue;
            }
            done += static_cast<std::size_t>(written);
        }
    }
    while (n > 0 && ok()) {
        const ssize_t written = write(fd_, data, n);
        if (written < 0) {
            if (errno != EINTR) {
                Fail(errno);
            }
            continue;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
}

bool SafeFile::Commit() {
    if (fd_ < 0) {
        Fail(EBADF); // Open failed or was never called
    } else if (stream_) {
        Flush();
        fd_ = -1; // standard output stays open for what follows
    } else {
        Flush();
        // Closed even after a failed write; the first error is the one kept.
        if (close(std::exchange(fd_, -1)) != 0) {
            Fail(errno);
        }
        if (ok()) {
            const InterruptBlock block;
            if (replaceTarget_) {
                // A plain rename over the old file, on purpose: ext4 writes the new
                // data back before such a rename commits (its auto_da_alloc rule), so
                // after a crash the name holds the old bytes or the new ones, never an
                // empty file. Exchanging the names instead is faster for small saves
                // but gives that up.
                if (rename(temp_.c_str(), target_.c_str()) != 0) {
                    Fail(errno);
                }
            } else if (const int error = RenameNoReplace(temp_, target_); error != 0) {
                Fail(error);
            }
            if (ok()) {
                UnregisterTempFile();
            }
        }
    }
    if (!ok()) {
        Discard();
        return false;
    }
    committed_ = true;
    temp_.clear();
    return true;
}

void SafeFile::Fail(int error) {
    if (error_ == 0) {
        error_ = error;
    }
}

void SafeFile::Discard() {
    if (stream_) {
        fd_ = -1;
        return;
    }
    if (fd_ >= 0) {
        close(std::exchange(fd_, -1));
    }
    if (!temp_.empty()) {
        const InterruptBlock block;
        unlink(temp_.c_str());
        UnregisterTempFile();
        temp_.clear();
    }
}

void ReportWriteFailure(SharedState& state, MessageSink& sink, const std::string& filePath,
                        int error) {
    sink.Show(
        MakeMessage(MessageKind::WriteError, filePath, 0, std::generic_category().message(error)));
    state.ErrorFlag = kErrorSet;
}

bool OpenOrReport(SafeFile& file, SharedState& state, MessageSink& sink,
                  const std::string& filePath) {
    if (file.Open()) {
        return true;
    }
    ReportWriteFailure(state, sink, filePath, file.error());
    return false;
}

bool CommitOrReport(SafeFile& file, SharedState& state, MessageSink& sink,
                    const std::string& filePath) {
    if (file.Commit()) {
        return true;
    }
    ReportWriteFailure(state, sink, filePath, file.error());
    return false;
}

} // namespace quillon
