#include "BenchImage.h"
#include "sums/FillGaps.h"
#include "sums/FillRange.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillon::bench {
namespace {

// The largest image the program holds (2 GiB less one byte): reserved and
// set to FF, as Set Buffer Address creates it. The previous image is released
// outside the timing.
void BM_CreateLargestImage(benchmark::State& state) {
    BufferArea area;
    for (auto _ : state) {
        state.PauseTiming();
        area = BufferArea{};
        state.ResumeTiming();
        if (!CreateImage(area, 0, kMaxImageSize - 1)) {
            state.SkipWithError("cannot reserve the image");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kMaxImageSize);
}
// Several creations: how long one takes depends on how readily the kernel
// finds free huge pages.
BENCHMARK(BM_CreateLargestImage)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Block Store over the whole of the largest image.
void BM_FillLargestImage(benchmark::State& state) {
    BufferArea& area = RandomImage(kMaxImageSize);
    int data = 0;
    for (auto _ : state) {
        FillRange(area, area.First, area.Last, data++ & 0xFF);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(BM_FillLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit for both: memset of memory of the same size that is already there.
void BM_MemsetLargestImage(benchmark::State& state) {
    BufferArea& area = RandomImage(kMaxImageSize);
    int data = 0;
    for (auto _ : state) {
        std::memset(area.Bytes.data(), data++ & 0xFF, static_cast<std::size_t>(area.Size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(BM_MemsetLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest image written in 1,100,000 separate ranges of 16 bytes,
// spread evenly: the set is built once, each pass starts from a copy of it.
const WrittenRanges& ScatteredRanges() {
    static WrittenRanges kept;
    if (kept.Ranges().empty()) {
        constexpr std::int64_t kRanges = 1100000;
        constexpr std::int64_t kStride = (kMaxImageSize - 1) / kRanges;
        const SourceId file = kept.AddSource(SourceKind::File, "scattered.hex");
        for (std::int64_t i = 0; i < kRanges; ++i) {
            const auto line = static_cast<std::uint32_t>(i + 1);
            kept.AddRun(i * kStride, i * kStride + 15, file, line, line);
        }
    }
    return kept;
}

// Fills over the whole image with the scattered ranges: how against what.
// The image is the run's shared random one, borrowed for the pass.
template <typename Fill> void FillScattered(benchmark::State& state, Fill&& fill) {
    SharedState s;
    std::swap(s.Buffer, RandomImage(kMaxImageSize));
    const WrittenRanges& kept = ScatteredRanges();
    int data = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Written = kept;
        state.ResumeTiming();
        fill(s, s.Buffer.First, s.Buffer.Last, data++ & 0xFF);
        benchmark::ClobberMemory();
    }
    const std::int64_t size = s.Buffer.Size;
    std::swap(s.Buffer, RandomImage(kMaxImageSize));
    state.SetBytesProcessed(state.iterations() * size);
}

// Fill Gaps over the whole largest image, 1,100,000 ranges written in it.
void BM_FillGapsScatteredLargestImage(benchmark::State& state) {
    FillScattered(state, [](SharedState& s, std::int64_t first, std::int64_t last, int data) {
        benchmark::DoNotOptimize(FillGaps(s, first, last, data));
    });
}
BENCHMARK(BM_FillGapsScatteredLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its reference: Block Store over the same range of the same image.
void BM_StoreBlockScatteredLargestImage(benchmark::State& state) {
    FillScattered(state, [](SharedState& s, std::int64_t first, std::int64_t last, int data) {
        StoreBlock(s, first, last, data);
    });
}
BENCHMARK(BM_StoreBlockScatteredLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
