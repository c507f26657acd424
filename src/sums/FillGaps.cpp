#include "sums/FillGaps.h"

#include "sums/FillRange.h"
#include "sums/StreamingFill.h"

#include <cstring>

namespace quillon {

namespace {

// first..last as FillRange takes it: one run, or two around the end.
template <typename OnRun>
void ForEachRun(const BufferArea& area, std::int64_t first, std::int64_t last, OnRun&& onRun) {
    if (first <= last) {
        onRun(first, last);
        return;
    }
    onRun(first, area.Last);
    onRun(area.First, last);
}

SourceId FillSource(WrittenRanges& written, const char* name) {
    return written.AddSource(SourceKind::Fill, name);
}

} // namespace

void StoreBlock(SharedState& state, std::int64_t first, std::int64_t last, int data) {
    const SourceId source = FillSource(state.Written, kBlockStoreSource);
    // Written bytes the fill changes are overlaps, as a load's are.
    ForEachRun(state.Buffer, first, last, [&](std::int64_t a, std::int64_t b) {
        state.Written.CompareFill(state.Buffer, a, b, static_cast<std::uint8_t>(data), source);
    });
    FillRange(state.Buffer, first, last, data);
    ForEachRun(state.Buffer, first, last,
               [&](std::int64_t a, std::int64_t b) { state.Written.MarkWritten(a, b, source); });
    state.Steps.Add(LoggedBlockStore{first, last, data});
}

std::int64_t FillGaps(SharedState& state, std::int64_t first, std::int64_t last, int data) {
    // A step even when it finds no gap: made again over other files, it may.
    state.Steps.Add(LoggedFillGaps{first, last, data});
    // The source is added only once there was a gap to fill.
    WrittenRanges& written = state.Written;
    const SourceId source = written.NextSource();
    const auto value = static_cast<std::uint8_t>(data);
    const std::int64_t span = first <= last ? last - first + 1 : state.Buffer.Size;
    StreamingFill streaming(value);
    std::int64_t filled = 0;
    // A range that wraps round to just below its start is the whole image:
    // one run, so that a gap across the split is one range.
    if (first == last + 1) {
        first = state.Buffer.First;
        last = state.Buffer.Last;
    }
    ForEachRun(state.Buffer, first, last, [&](std::int64_t a, std::int64_t b) {
        filled += written.MarkGaps(a, b, source, [&](std::int64_t g, std::int64_t h) {
            const auto n = static_cast<std::size_t>(h - g + 1);
            // Many small gaps of a large range: memset would keep each in
            // the caches, reading it in first.
            if (span > StreamingFill::kWorthAbove) {
                streaming.Fill(state.Buffer.At(g), n);
            } else {
                std::memset(state.Buffer.At(g), value, n);
            }
        });
    });
    if (filled > 0) {
        FillSource(written, kFillGapsSource);
    }
    return filled;
}

} // namespace quillon
