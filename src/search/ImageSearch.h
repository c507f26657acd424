#pragma once

#include "image/BufferArea.h"
#include "image/WrittenRanges.h"
#include "search/BytePattern.h"

#include <cstdint>
#include <optional>

namespace quillon {

enum class SearchScope {
    WholeImage,
    // A match lies wholly in written bytes; ranges that touch count as one
    // run, so a match may cross from one range into the next.
    WrittenOnly,
};

struct FoundMatch {
    std::int64_t first = 0;
    // The search went past the image's end (or start, backwards) to find it.
    bool wrapped = false;
};

// Find's search through the image. The scan looks for one byte of the
// pattern with memchr/memrchr and compares the rest only at its hits, so a
// search that finds nothing runs at the speed memory is read.

// The first match that starts in lo..hi; none when lo > hi.
std::optional<std::int64_t> FindFirstIn(const BufferArea& image, const WrittenRanges& written,
                                        const BytePattern& pattern, SearchScope scope,
                                        std::int64_t lo, std::int64_t hi);
// The last match that starts in lo..hi.
std::optional<std::int64_t> FindLastIn(const BufferArea& image, const WrittenRanges& written,
                                       const BytePattern& pattern, SearchScope scope,
                                       std::int64_t lo, std::int64_t hi);

// The first match starting at or after from; when there is none, the first
// from the image's start (wrapped).
std::optional<FoundMatch> FindForward(const BufferArea& image, const WrittenRanges& written,
                                      const BytePattern& pattern, SearchScope scope,
                                      std::int64_t from);
// The last match starting at or before from; when there is none, the last
// up to the image's end (wrapped).
std::optional<FoundMatch> FindBackward(const BufferArea& image, const WrittenRanges& written,
                                       const BytePattern& pattern, SearchScope scope,
                                       std::int64_t from);

} // namespace quillon
