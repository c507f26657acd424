#include "save/RecordBlocks.h"

#include <algorithm>

namespace quillon {

namespace {

// Text formatted at a time straight into the file's buffer.
constexpr std::size_t kBlockText = std::size_t{512} << 10;
static_assert(kBlockText <= SafeFile::kBufferSize);

} // namespace

// One thread formats and writes. Formatting blocks on other threads while
// this one writes was measured slower on this kind of machine, with 2 and
// with 15 processors: the copy into the page cache, which is most of a
// save's time, slows down when what it copies was just written by another
// core, by more than the formatting takes.
void WriteRecordText(SafeFile& out, const RecordText& text) {
    const std::int64_t perBlock =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kBlockText / text.maxRecordBytes));
    const std::size_t blockBytes = static_cast<std::size_t>(perBlock) * text.maxRecordBytes;
    for (std::int64_t r0 = 0; r0 < text.records && out.ok(); r0 += perBlock) {
        char* const start = out.Reserve(blockBytes);
        const std::int64_t r1 = std::min(text.records, r0 + perBlock);
        out.Advance(static_cast<std::size_t>(text.format(r0, r1, start) - start));
    }
}

} // namespace quillon
