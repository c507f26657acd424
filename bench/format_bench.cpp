#include "BenchImage.h"
#include "base/ThreadPool.h"
#include "records/SimdLevel.h"
#include "save/Writers.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillon::bench {
namespace {

// Formatting alone, into memory: the text of a 64 MiB random image with 16
// bytes per record, beside memcpy of a buffer of the text's size. range(0):
// 0 HEX, 1 S-record. Formats the way the save does (all blocks of one
// thread, or the blocks spread over the pool) without the file.
SharedState& FormatState() {
    static SharedState shared = RandomImageToSave(0x01000000, kImageSize, 4);
    return shared;
}

RecordText TextOf(int format) {
    return format == 0 ? HexRecordText(FormatState()) : SRecordText(FormatState());
}

char* TextBuffer(std::size_t size) {
    static std::unique_ptr<char[]> buffer;
    static std::size_t have = 0;
    if (have < size) {
        buffer = std::make_unique<char[]>(size); // zeroed: every page touched
        have = size;
    }
    return buffer.get();
}

void RunFormat(benchmark::State& state, bool parallel, SimdLevel level) {
    LimitSimdLevel(level);
    const RecordText text = TextOf(static_cast<int>(state.range(0)));
    char* const out = TextBuffer(static_cast<std::size_t>(text.records) * text.maxRecordBytes);
    std::size_t produced = 0;
    constexpr std::int64_t kPerBlock = 4096;
    const std::int64_t blocks = (text.records + kPerBlock - 1) / kPerBlock;
    for (auto _ : state) {
        if (parallel) {
            ThreadPool::Shared().ForEach(static_cast<std::size_t>(blocks), [&](std::size_t b) {
                const auto r0 = static_cast<std::int64_t>(b) * kPerBlock;
                text.format(r0, std::min(text.records, r0 + kPerBlock),
                            out + static_cast<std::size_t>(r0) * text.maxRecordBytes);
            });
            produced = static_cast<std::size_t>(text.records) * text.maxRecordBytes;
        } else {
            produced = static_cast<std::size_t>(text.format(0, text.records, out) - out);
        }
        benchmark::ClobberMemory();
    }
    LimitSimdLevel(SimdLevel::Avx2);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * produced));
    state.SetLabel(state.range(0) == 0 ? "HEX" : "S");
}

// range(1): the codec level, 0 plain, 1 SSE2, 2 AVX2.
void BM_FormatText(benchmark::State& state) {
    RunFormat(state, false, static_cast<SimdLevel>(state.range(1)));
}
BENCHMARK(BM_FormatText)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Blocks spread over the pool (the text of each block placed at its bound,
// so the bytes per second count the bound, a little above the real text).
void BM_FormatTextOnPool(benchmark::State& state) {
    RunFormat(state, true, SimdLevel::Avx2);
}
BENCHMARK(BM_FormatTextOnPool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: memcpy of the HEX text's size (64 MiB image, 16 bytes a record).
void BM_MemcpyTextSize(benchmark::State& state) {
    const RecordText text = TextOf(0);
    const auto size = static_cast<std::size_t>(
        text.format(0, text.records,
                    TextBuffer(static_cast<std::size_t>(text.records) * text.maxRecordBytes)) -
        TextBuffer(0));
    const auto from = std::make_unique<char[]>(size);
    char* const to = TextBuffer(size);
    for (auto _ : state) {
        std::memcpy(to, from.get(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MemcpyTextSize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
