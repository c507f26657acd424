#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#include <emmintrin.h>
#endif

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
    Status Next(std::string_view& line) {
        // Most lines lie whole in the buffer: take them here, inline, and
        // leave refills, cut lines and the end of the file to NextSlow.
        if (!discarding_) {
            std::size_t p = pos_;
            if (skipLf_ && p < end_ && buf_[p] == '\n') {
                ++p;
            }
            const char* base = buf_.get();
            const char* hit = FindLineEnd(base + p, base + end_);
            const auto length = static_cast<std::size_t>(hit - (base + p));
            if (hit != base + end_ && length <= kLineCap) {
                line = std::string_view(base + p, length);
                pos_ = p + length + 1;
                skipLf_ = *hit == '\r';
                ++lineNumber_;
                return Status::Line;
            }
        }
        return NextSlow(line);
    }

    std::int64_t lineNumber() const { return lineNumber_; }
    int errorNumber() const { return errno_; }

  private:
    // First CR or LF in [p, end), or end.
    static const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const auto ends = [&](const char* q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            return static_cast<std::uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
        };
        // 64 bytes at a time: a record line ends within the first block.
        while (end - p >= 64) {
            const std::uint64_t mask =
                ends(p) | ends(p + 16) << 16 | ends(p + 32) << 32 | ends(p + 48) << 48;
            if (mask != 0) {
                return p + __builtin_ctzll(mask);
            }
            p += 64;
        }
        while (end - p >= 16) {
            const std::uint64_t mask = ends(p);
            if (mask != 0) {
                return p + __builtin_ctzll(mask);
            }
            p += 16;
        }
#endif
        while (p < end && *p != '\r' && *p != '\n') {
            ++p;
        }
        return p;
    }

    Status NextSlow(std::string_view& line);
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
