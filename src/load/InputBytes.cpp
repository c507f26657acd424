/*
 * Copies a stream into an anonymous memory file and hands out descriptors to it. ReadWhole makes
 * the file with Empty, then alternates one read and one WriteAll until read gives 0, adding to
 * size_ only what was written. An object owns its descriptor: a move leaves -1 behind, which the
 * destructor passes over.
 */
#include "load/InputBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace quillon {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

bool WriteAll(int fd, const char* data, std::size_t n, int& error) {
    while (n > 0) {
        const ssize_t written = write(fd, data, n);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        // write may take fewer bytes than asked; the loop goes on with the rest, so true means all
        // n were written.
        data += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

InputBytes::InputBytes(InputBytes&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or taking over the other one would leak it.
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

InputBytes::~InputBytes() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::optional<InputBytes> InputBytes::Empty(std::string& reason) {
    const int memory = memfd_create("quillon-input", MFD_CLOEXEC);
    if (memory < 0) {
        reason = std::strerror(errno);
        return std::nullopt;
    }
    return InputBytes(memory, 0);
}

std::optional<InputBytes> InputBytes::ReadWhole(int fd, std::int64_t limit, Failure& failure) {
    // A closed descriptor is no empty input (and the memory file made next
    // would take its number).
    if (fcntl(fd, F_GETFD) < 0) {
        failure.reason = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<InputBytes> made = Empty(failure.reason);
    if (!made) {
        return std::nullopt;
    }
    InputBytes& bytes = *made;
    const std::unique_ptr<char[]> chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    for (;;) {
        const ssize_t got = read(fd, chunk.get(), kChunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure.reason = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0) {
            return made;
        }
        // Tested before the chunk is written: with limit 10, 8 bytes held and 3 more read, 11 > 10
        // fails, while exactly 10 pass.
        if (bytes.size_ + got > limit) {
            failure.tooLong = true;
            return std::nullopt;
        }
        int writeError = 0;
        if (!WriteAll(bytes.fd_, chunk.get(), static_cast<std::size_t>(got), writeError)) {
            failure.reason = std::strerror(writeError);
            return std::nullopt;
        }
        bytes.size_ += got;
    }
}

int InputBytes::Open() const {
    // dup shares one file offset with fd_ and its other duplicates, so the seek rewinds them all;
    // readers working side by side must read by offset.
    const int fd = dup(fd_);
    if (fd >= 0 && lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace quillon
