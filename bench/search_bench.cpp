#include "BenchImage.h"
#include "search/ImageSearch.h"

#include <benchmark/benchmark.h>

namespace quillon::bench {
namespace {

// Find through the whole image for bytes it does not hold, on random
// bytes (a false hit on the scanned byte every 256 bytes). The limit is
// BM_ComputeSums over the same image in the same run: a search that finds
// nothing should take no longer than a SUM.
void Search(benchmark::State& state, const PatternParse& parse) {
    const BufferArea& area = RandomImage(state.range(0));
    const WrittenRanges none;
    for (auto _ : state) {
        const auto found =
            FindForward(area, none, parse.pattern, SearchScope::WholeImage, area.First);
        if (found) {
            state.SkipWithError("the pattern is in the image");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}

void BM_FindHexNoMatch(benchmark::State& state) {
    Search(state, ParseHexPattern("DE AD BE EF 42 ?? 17"));
}
BENCHMARK(BM_FindHexNoMatch)->Arg(kImageSize)->Arg(kMaxImageSize)->Unit(benchmark::kMillisecond);

// Text without Match Case: every letter has two bytes to look for.
void BM_FindTextNoMatch(benchmark::State& state) {
    Search(state, ParseTextPattern("bootloader", false));
}
BENCHMARK(BM_FindTextNoMatch)->Arg(kImageSize)->Arg(kMaxImageSize)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillon::bench
