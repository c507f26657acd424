#include "sums/FillGaps.h"

#include "sums/FillRange.h"

#include <cstring>
#include <vector>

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
    FillRange(state.Buffer, first, last, data);
    const SourceId source = FillSource(state.Written, kBlockStoreSource);
    ForEachRun(state.Buffer, first, last,
               [&](std::int64_t a, std::int64_t b) { state.Written.MarkWritten(a, b, source); });
    state.Steps.Add(LoggedBlockStore{first, last, data});
}

std::int64_t FillGaps(SharedState& state, std::int64_t first, std::int64_t last, int data) {
    // A step even when it finds no gap: made again over other files, it may.
    state.Steps.Add(LoggedFillGaps{first, last, data});
    struct Gap {
        std::int64_t first;
        std::int64_t last;
    };
    // The gaps are found before any is marked: marking changes the ranges
    // being walked.
    std::vector<Gap> gaps;
    ForEachRun(state.Buffer, first, last, [&](std::int64_t a, std::int64_t b) {
        state.Written.ForEachGap(a, b, [&](std::int64_t g, std::int64_t h) {
            gaps.push_back(Gap{g, h});
        });
    });
    if (gaps.empty()) {
        return 0;
    }
    const SourceId source = FillSource(state.Written, kFillGapsSource);
    std::int64_t filled = 0;
    for (const Gap& g : gaps) {
        std::memset(state.Buffer.At(g.first), static_cast<unsigned char>(data),
                    static_cast<std::size_t>(g.last - g.first + 1));
        state.Written.MarkWritten(g.first, g.last, source);
        filled += g.last - g.first + 1;
    }
    return filled;
}

} // namespace quillon
