#include "BenchImage.h"
#include "compare/ImageCompare.h"
#include "sums/SumValues.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

namespace quillon::bench {
namespace {

// A copy of the largest random image, written whole on both sides, with a
// byte changed every 64 KiB: what a readback against the file programmed
// looks like. Built once, outside the timing.
struct ComparePair {
    WrittenRanges imageWritten;
    WrittenRanges fileWritten;
    BufferArea file;

    ComparePair() {
        const BufferArea& image = RandomImage(kMaxImageSize);
        if (!CreateImage(file, image.First, image.Last)) {
            std::abort();
        }
        std::memcpy(file.Bytes.data(), image.Bytes.data(), static_cast<std::size_t>(image.Size));
        for (std::int64_t a = image.First; a <= image.Last; a += 0x10000) {
            *file.At(a) ^= 0x01;
        }
        imageWritten.MarkWritten(image.First, image.Last,
                                 imageWritten.AddSource(SourceKind::File, "image.hex"));
        fileWritten.MarkWritten(image.First, image.Last,
                                fileWritten.AddSource(SourceKind::File, "file.hex"));
    }
};

// Two images of 2 GiB: the limit is twice the SUM below, measured in the
// same run.
void BM_CompareLargestImages(benchmark::State& state) {
    static ComparePair pair;
    const BufferArea& image = RandomImage(kMaxImageSize);
    for (auto _ : state) {
        const CompareResult r =
            CompareImages(image, pair.imageWritten, pair.file, pair.fileWritten, {});
        benchmark::DoNotOptimize(r.totals.differBytes);
    }
    state.SetBytesProcessed(state.iterations() * image.Size);
}
BENCHMARK(BM_CompareLargestImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: Buffer SUM over the whole of one of them.
void BM_SumLargestImageForCompare(benchmark::State& state) {
    const BufferArea& image = RandomImage(kMaxImageSize);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeSums(image, image.First, image.Last));
    }
    state.SetBytesProcessed(state.iterations() * image.Size);
}
BENCHMARK(BM_SumLargestImageForCompare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
