#include "formats/RecordBlocks.h"

#include "image/ThreadPool.h"

#include <algorithm>
#include <memory>
#include <semaphore>
#include <vector>

namespace quillon {

namespace {

// A block takes about 0.1 ms to format and 0.15 ms to write: large enough
// that handing blocks between threads costs little (128 KiB blocks measured
// slower), small enough to keep the threads busy and the memory low.
constexpr std::size_t kBlockText = std::size_t{512} << 10;
// The text held at once, whatever the number of threads.
constexpr std::size_t kHeldText = std::size_t{2} << 20;

struct Slot {
    std::unique_ptr<char[]> text;
    std::size_t used = 0;
    std::binary_semaphore ready{0};
};

} // namespace

void WriteRecordText(SafeFile& out, const RecordText& text) {
    const std::int64_t perBlock =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kBlockText / text.maxRecordBytes));
    const std::int64_t blocks = (text.records + perBlock - 1) / perBlock;
    const std::size_t blockBytes = static_cast<std::size_t>(perBlock) * text.maxRecordBytes;
    const auto blockEnd = [&](std::int64_t b) {
        return std::min(text.records, (b + 1) * perBlock);
    };

    ThreadPool* pool = blocks > 2 ? &ThreadPool::Shared() : nullptr;
    if (pool == nullptr || pool->size() < 2) {
        // Small saves, or one processor: format straight into the file's buffer.
        for (std::int64_t b = 0; b < blocks && out.ok(); ++b) {
            char* const start = out.Reserve(blockBytes);
            out.Advance(
                static_cast<std::size_t>(text.format(b * perBlock, blockEnd(b), start) - start));
        }
        return;
    }

    const auto slots = static_cast<std::int64_t>(std::min<std::size_t>(
        {static_cast<std::size_t>(blocks), std::max<std::size_t>(2, kHeldText / blockBytes),
         2 * std::size_t{pool->size()}}));
    std::vector<std::unique_ptr<Slot>> slot(static_cast<std::size_t>(slots));
    const auto start = [&](std::int64_t b) {
        Slot& s = *slot[static_cast<std::size_t>(b % slots)];
        pool->Submit([&text, &s, r0 = b * perBlock, r1 = blockEnd(b)] {
            s.used = static_cast<std::size_t>(text.format(r0, r1, s.text.get()) - s.text.get());
            s.ready.release();
        });
    };
    for (std::int64_t i = 0; i < slots; ++i) {
        slot[static_cast<std::size_t>(i)] = std::make_unique<Slot>();
        slot[static_cast<std::size_t>(i)]->text =
            std::make_unique_for_overwrite<char[]>(blockBytes);
        start(i);
    }
    // Blocks b .. b + slots - 1 are being formatted; b is written next.
    std::int64_t b = 0;
    for (; b < blocks; ++b) {
        Slot& s = *slot[static_cast<std::size_t>(b % slots)];
        s.ready.acquire();
        if (!out.ok()) {
            break;
        }
        out.WriteThrough(s.text.get(), s.used);
        if (b + slots < blocks) {
            start(b + slots);
        }
    }
    // After a failed write, the blocks still being formatted must finish
    // before their slots go.
    for (std::int64_t pending = b + 1; pending < std::min(blocks, b + slots); ++pending) {
        slot[static_cast<std::size_t>(pending % slots)]->ready.acquire();
    }
}

} // namespace quillon
