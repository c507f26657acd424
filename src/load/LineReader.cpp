/*
 * Handles what the inline Next cannot finish: filling the buffer, lines that cross its end, cut
 * lines and the end of the file. NextSlow searches the unread bytes from pos_ to end_, calls
 * Refill when they hold no line end, and leaves skipLf_ and discarding_ for the next call to act
 * on. Refill moves the unread bytes, so a view handed out earlier is lost once it runs.
 */
#include "load/LineReader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quillon {

LineReader::LineReader(int fd) : fd_(fd), buf_(new char[kChunk + kLineCap]) {}

bool LineReader::Refill() {
    if (pos_ > 0) {
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // NextSlow keeps at most kLineCap unread bytes when it calls, so at least kChunk is free.
    const std::size_t room = kChunk + kLineCap - end_;
    if (room == 0) {
        return true;
    }
    for (;;) {
        const ssize_t got = read(fd_, buf_.get() + end_, room);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            errno_ = errno;
            return false;
        }
        if (got == 0) {
            // At the end of the file the descriptor's offset is the size really read; a mismatch
            // fails with changed_ set and errno_ untouched.
            if (expectedSize_ >= 0 && lseek(fd_, 0, SEEK_CUR) != expectedSize_) {
                changed_ = true;
                return false;
            }
            eof_ = true;
        }
        end_ += static_cast<std::size_t>(got);
        bytesRead_ += got;
        return true;
    }
}

bool LineReader::SkipRestOfLine() {
    for (;;) {
        const char* base = buf_.get();
        const char* hit = FindLineEnd(base + pos_, base + end_);
        if (hit != base + end_) {
            pos_ = static_cast<std::size_t>(hit - base) + 1;
            skipLf_ = *hit == '\r';
            discarding_ = false;
            return true;
        }
        // Nothing here is needed any more, so the whole buffer is dropped and the refill starts at
        // its front.
        pos_ = end_;
        if (eof_) {
            discarding_ = false;
            return true;
        }
        if (!Refill()) {
            return false;
        }
    }
}

LineReader::Status LineReader::NextSlow(std::string_view& line) {
    if (discarding_ && !SkipRestOfLine()) {
        return Status::Error;
    }
    // Consume the line end left over from the previous line.
    for (;;) {
        if (pos_ == end_) {
            if (eof_) {
                return Status::End;
            }
            if (!Refill()) {
                return Status::Error;
            }
            // Refill succeeds without adding bytes only at the end of the file.
            if (pos_ == end_) {
                return Status::End;
            }
        }
        const char c = buf_[pos_];
        // The CR of a CR LF already ended its line, perhaps in an earlier buffer: "A\r\nB" gives
        // two lines, not an empty one between them.
        if (skipLf_) {
            skipLf_ = false;
            if (c == '\n') {
                ++pos_;
                continue;
            }
        }
        if (c == '\r') {
            ++pos_;
            skipLf_ = true;
            break; // an empty line
        }
        if (c == '\n') {
            ++pos_;
            break; // an empty line
        }
        // A line with content starts here.
        std::size_t scanned = pos_;
        for (;;) {
            const char* base = buf_.get();
            const char* hit = FindLineEnd(base + scanned, base + end_);
            const auto lineEnd = static_cast<std::size_t>(hit - base);
            // Strictly more, so 1024 characters pass whole and 1025 are cut to 1024.
            if (lineEnd - pos_ > kLineCap) {
                line = std::string_view(base + pos_, kLineCap);
                if (hit == base + end_) {
                    pos_ = end_;
                    // Skipping waits for the next call, since a refill now would overwrite the
                    // view being returned. The cut line is counted here once; SkipRestOfLine
                    // counts nothing.
                    discarding_ = !eof_;
                } else {
                    pos_ = lineEnd + 1;
                    skipLf_ = *hit == '\r';
                }
                ++lineNumber_;
                return Status::Line;
            }
            if (hit != base + end_) {
                line = std::string_view(base + pos_, lineEnd - pos_);
                pos_ = lineEnd + 1;
                skipLf_ = *hit == '\r';
                ++lineNumber_;
                return Status::Line;
            }
            if (eof_) {
                line = std::string_view(base + pos_, end_ - pos_);
                pos_ = end_;
                ++lineNumber_;
                return Status::Line;
            }
            // Kept as a length because Refill changes pos_; the search then resumes at the new
            // bytes instead of scanning the old ones again.
            const std::size_t have = end_ - pos_; // all scanned, no line end yet
            if (!Refill()) {
                return Status::Error;
            }
            scanned = pos_ + have;
        }
    }
    line = std::string_view{};
    ++lineNumber_;
    return Status::Line;
}

} // namespace quillon
