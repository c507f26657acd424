#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quillon {

// Splits a file into lines while reading it in bounded chunks. CR, CR LF and
// LF each end a line; the end of the file ends the last one. A line longer
// than the longest record either format can hold is handed out cut to
// kLineCap characters (so any length test on it fails as it would on the
// whole line) and the rest of it is skipped unread into memory; peak memory
// therefore stays at one chunk whatever the file looks like.
class LineReader {
  public:
    static constexpr std::size_t kLineCap = 1024; // > 521, the longest valid record
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    enum class Status { Line, End, Error };

    explicit LineReader(int fd);

    // The next line without its line end. The view stays valid until the
    // next call. Error: read() failed; errorNumber() says why.
    Status Next(std::string_view& line);

    std::int64_t lineNumber() const { return lineNumber_; }
    int errorNumber() const { return errno_; }

  private:
    bool Refill(); // moves the unread rest to the front and reads more
    bool SkipRestOfLine();

    int fd_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool skipLf_ = false;     // the last line ended with CR: an LF next belongs to it
    bool discarding_ = false; // the last line was cut: skip to its end first
    std::int64_t lineNumber_ = 0;
    int errno_ = 0;
};

} // namespace quillon
