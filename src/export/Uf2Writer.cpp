/*
 * Writes a file's spans as UF2 blocks aligned to the payload size in file addresses. ForEachBlock
 * is the one source of block addresses, so the spans reported by Uf2BlockSpans, the block count
 * and the blocks written agree.
 */
#include "export/ContainerWriters.h"
#include "records/Uf2Block.h"

#include <algorithm>
#include <cstring>

namespace quillon {

namespace {

constexpr std::int64_t kPayload = uf2::kWrittenPayload;

// Calls block(address) for the file address of every 256-byte block that
// holds a byte of the file's spans, ascending, each once.
template <typename Block> void ForEachBlock(const PlannedFile& file, Block&& block) {
    std::int64_t last = -kPayload; // so that a block at address 0 is not skipped
    for (const StreamSpan& s : file.spans) {
        // Spans at 100..110 and 180..2FF (hex) share block 100: the second rounds down to 100, but
        // max with last + kPayload starts it at 200.
        const std::int64_t first = (file.fileBase + s.lo) / kPayload * kPayload;
        for (std::int64_t a = std::max(first, last + kPayload); a <= file.fileBase + s.hi;
             a += kPayload) {
            block(a);
            last = a;
        }
    }
}

} // namespace

std::vector<StreamSpan> Uf2BlockSpans(const PlannedFile& file) {
    std::vector<StreamSpan> out;
    ForEachBlock(file, [&](std::int64_t a) {
        // Can be negative: with fileBase 1010 hex, the block at 1000 starts at offset -16.
        const std::int64_t lo = a - file.fileBase;
        if (!out.empty() && out.back().hi + 1 == lo) {
            out.back().hi = lo + kPayload - 1;
        } else {
            out.push_back({lo, lo + kPayload - 1});
        }
    });
    return out;
}

void WriteUf2(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
              const ExportOptions& o, const ExportGoing& going) {
    std::uint32_t count = 0;
    // Every header carries the total, so blocks are counted before the first is written.
    ForEachBlock(file, [&](std::int64_t) { ++count; });
    uf2::Header h;
    h.flags = o.family ? uf2::kFlagFamilyId : 0;
    h.familyOrSize = o.family.value_or(0);
    h.payloadSize = uf2::kWrittenPayload;
    h.numBlocks = count;
    std::uint8_t payload[kPayload];
    bool stop = false;
    ForEachBlock(file, [&](std::int64_t a) {
        // Asks going once per 256 blocks. ForEachBlock cannot be left early, so after a stop the
        // remaining calls return at once.
        if (stop || (h.blockNo % 256 == 0 && !going(std::int64_t{h.blockNo} * kPayload))) {
            stop = true;
            return;
        }
        const std::int64_t off = a - file.fileBase;
        if (off >= 0 && off + kPayload <= file.streamSize) {
            bytes.CopyTo(off, kPayload, payload); // the common case: all in the range
        } else {
            // A block that sticks out of the stream at either end is filled byte by byte, as its
            // offsets may lie outside the stream.
            for (std::int64_t i = 0; i < kPayload; ++i) {
                payload[i] = Uf2ByteAt(bytes, file, off + i);
            }
        }
        h.target = static_cast<std::uint32_t>(a);
        auto* block = reinterpret_cast<std::uint8_t*>(out.Reserve(uf2::kBlockSize));
        uf2::EncodeBlock(block, h, payload);
        out.Advance(uf2::kBlockSize);
        ++h.blockNo;
    });
}

} // namespace quillon
