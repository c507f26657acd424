#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

// The whole of a stream (standard input in a pipeline) held in memory as an
// anonymous file, so that the readers read it as they read any regular file:
// with its size known, by offset, in parallel. A pipe can be read only once
// and has no size, so it is read to its end before anything is loaded.
class InputBytes {
  public:
    InputBytes(InputBytes&& other) noexcept;
    InputBytes& operator=(InputBytes&& other) noexcept;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes();

    // Why ReadWhole gave nothing: more than its limit, or the system's reason.
    struct Failure {
        bool tooLong = false;
        std::string reason; // when not too long
    };

    // Reads fd to its end; more than limit bytes, or a read that fails, give
    // nothing and failure says why.
    static std::optional<InputBytes> ReadWhole(int fd, std::int64_t limit, Failure& failure);

    // None yet, to be written through Descriptor(): a copy of what goes to a
    // stream, to read back.
    static std::optional<InputBytes> Empty(std::string& reason);
    int Descriptor() const { return fd_; }

    // An open descriptor of the bytes, its offset at their start; the caller
    // closes it.
    int Open() const;
    std::int64_t size() const { return size_; }

  private:
    InputBytes(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::int64_t size_ = 0;
};

} // namespace quillon
