#pragma once

#include "records/SimdLevel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#if defined(__SSE2__) && !defined(QUILLON_NO_SIMD)
#define QUILLON_LINES_SSE2 1
#include <emmintrin.h>
#endif
#if defined(QUILLON_HAVE_AVX2_PATHS)
#include <immintrin.h>
#endif

namespace quillon {

// The first CR or LF in [p, end), or end. Each variant reads nothing outside
// [p, end); the plain one is the reference the others are tested against.
namespace line_ends {

inline const char* FindPlain(const char* p, const char* end) {
    while (p < end && *p != '\r' && *p != '\n') {
        ++p;
    }
    return p;
}

inline const char* FindSse2(const char* p, const char* end) {
#if defined(QUILLON_LINES_SSE2)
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
    return FindPlain(p, end);
}

#if defined(QUILLON_HAVE_AVX2_PATHS)
QUILLON_AVX2 inline const char* FindAvx2(const char* p, const char* end) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const auto ends = [&](const char* q) QUILLON_AVX2 {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)))));
    };
    while (end - p >= 64) {
        const std::uint64_t mask = ends(p) | ends(p + 32) << 32;
        if (mask != 0) {
            return p + __builtin_ctzll(mask);
        }
        p += 64;
    }
    if (end - p >= 32) {
        const std::uint64_t mask = ends(p);
        if (mask != 0) {
            return p + __builtin_ctzll(mask);
        }
        p += 32;
    }
    // Fewer than 32 bytes left.
    return FindSse2(p, end);
}
#endif

inline const char* Find(const char* p, const char* end) {
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        return FindAvx2(p, end);
    }
#endif
    return UseSse2() ? FindSse2(p, end) : FindPlain(p, end);
}

} // namespace line_ends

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
    // Reading on from where fd stands, after linesBefore lines.
    LineReader(int fd, std::int64_t linesBefore) : LineReader(fd) { lineNumber_ = linesBefore; }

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

    // For a reader that recognises whole lines in the text itself: the
    // buffered text from the next line's start on, [begin, end). Empty while
    // the rest of a cut line is still to be skipped.
    void Ahead(const char*& begin, const char*& end) const {
        std::size_t p = pos_;
        if (skipLf_ && p < end_ && buf_[p] == '\n') {
            ++p;
        }
        begin = buf_.get() + p;
        end = discarding_ ? begin : buf_.get() + end_;
    }
    // Moves past count lines that such a reader took from where Ahead
    // began, each whole with its line end (the LF of a CR LF included, which
    // must lie in the buffer); the next line starts at next.
    void Took(const char* next, std::int64_t count) {
        if (count > 0) {
            pos_ = static_cast<std::size_t>(next - buf_.get());
            skipLf_ = false;
            lineNumber_ += count;
        }
    }

    // The file is size bytes long: where its end comes elsewhere (it was
    // cut short or grew while it was read) Next gives Error and changed()
    // says why, instead of taking the text there is as the whole file.
    void ExpectSize(std::int64_t size) { expectedSize_ = size; }

    std::int64_t lineNumber() const { return lineNumber_; }
    // Bytes read from the file so far (by this reader).
    std::int64_t bytesRead() const { return bytesRead_; }
    int errorNumber() const { return errno_; }
    bool changed() const { return changed_; }

  private:
    static const char* FindLineEnd(const char* p, const char* end) {
        return line_ends::Find(p, end);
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
    std::int64_t expectedSize_ = -1; // none
    std::int64_t bytesRead_ = 0;
    int errno_ = 0;
    bool changed_ = false;
};

} // namespace quillon
