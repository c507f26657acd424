#include "BenchImage.h"
#include "sums/FillRange.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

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

} // namespace
} // namespace quillon::bench
