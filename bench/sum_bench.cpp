#include "BenchImage.h"
#include "sums/FillRange.h"
#include "sums/SumValues.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace quillon::bench {
namespace {

// The three SUM values from an odd start, so the head path is included.
void BM_ComputeSums(benchmark::State& state) {
    const BufferArea& area = RandomImage(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeSums(area, area.First + 1, area.Last));
    }
    state.SetBytesProcessed(state.iterations() * (area.Size - 1));
}
BENCHMARK(BM_ComputeSums)->Arg(kImageSize)->Arg(kMaxImageSize)->Unit(benchmark::kMillisecond);

// The limit to compare with: one plain sum of the same bytes, which the
// compiler vectorises on its own.
void BM_PlainByteSum(benchmark::State& state) {
    const BufferArea& area = RandomImage(state.range(0));
    const std::uint8_t* p = area.Bytes.data();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::int64_t i = 1; i < area.Size; ++i) {
            sum += p[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * (area.Size - 1));
}
BENCHMARK(BM_PlainByteSum)->Arg(kImageSize)->Arg(kMaxImageSize)->Unit(benchmark::kMillisecond);

// A wrapping fill: two memsets.
void BM_FillRange(benchmark::State& state) {
    BufferArea& area = RandomImage(kImageSize);
    int data = 0;
    for (auto _ : state) {
        FillRange(area, area.First + area.Size / 2, area.First + area.Size / 2 - 1, data++ & 0xFF);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(BM_FillRange)->Unit(benchmark::kMillisecond);

void BM_Memset(benchmark::State& state) {
    BufferArea& area = RandomImage(kImageSize);
    int data = 0;
    for (auto _ : state) {
        std::memset(area.Bytes.data(), data++ & 0xFF, static_cast<std::size_t>(area.Size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillon::bench
