// Undo and redo against the steps they take back: each costs a copy of the
// bytes the step changed, not of the image, and stays within twice the step.
#include "BenchImage.h"
#include "BenchScratch.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "patch/Puts.h"
#include "sums/ClearRange.h"
#include "sums/FillGaps.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillon::bench {
namespace {

class NoMessages : public MessageSink {
  public:
    void Show(const Message& /*message*/) override {}
};

// A 64 MiB binary file of random bytes, written once for the run.
const std::string& LoadFile() {
    static const std::string path = [] {
        std::string file = ScratchDir() + "/undo64.bin";
        const BufferArea& bytes = RandomImage(kImageSize);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.Bytes.data(), 1, static_cast<std::size_t>(bytes.Size),
                                        f) != static_cast<std::size_t>(bytes.Size)) {
            std::abort();
        }
        std::fclose(f);
        return file;
    }();
    return path;
}

void LoadAndClose(SharedState& s) {
    NoMessages sink;
    s.LoadFilePath = LoadFile();
    LoadObjectFile(s, sink, s.Buffer.First, s.Buffer.Last, "undo64.bin");
    s.History.Close();
}

// What each benchmark measures of a step: the step without a history (what
// the history costs it), the step itself (with the history closing it), its
// undo, or its redo.
enum class Phase { Plain, Step, Undo, Redo };

template <typename Prepare, typename Step>
void Measure(benchmark::State& state, Phase phase, Prepare&& prepare, Step&& step) {
    SharedState s;
    if (phase != Phase::Plain) {
        s.KeepHistory();
    }
    for (auto _ : state) {
        state.PauseTiming();
        prepare(s);
        if (phase == Phase::Undo || phase == Phase::Redo) {
            step(s);
        }
        if (phase == Phase::Redo) {
            s.History.Undo();
        }
        state.ResumeTiming();
        switch (phase) {
        case Phase::Plain:
        case Phase::Step:
            step(s);
            break;
        case Phase::Undo:
            s.History.Undo();
            break;
        case Phase::Redo:
            s.History.Redo();
            break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["history_MiB"] = static_cast<double>(s.History.Memory()) / (1 << 20);
}

// A 64 MiB binary file loaded into an empty 64 MiB image.
void BM_LoadBinaryImageSize(benchmark::State& state, Phase phase) {
    Measure(
        state, phase,
        [](SharedState& s) {
            if (!s.NewImage(0, kImageSize - 1)) {
                std::abort();
            }
        },
        LoadAndClose);
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK_CAPTURE(BM_LoadBinaryImageSize, plain, Phase::Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadBinaryImageSize, step, Phase::Step)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadBinaryImageSize, undo, Phase::Undo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadBinaryImageSize, redo, Phase::Redo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fill Gaps over a 64 MiB image written in 1,048,576 ranges of 16 bytes,
// one every 64 bytes: a million gaps filled, the ranges doubled.
constexpr std::int64_t kGapRanges = std::int64_t{1} << 20;
constexpr std::int64_t kGapStride = kImageSize / kGapRanges;

void ScatteredImage(SharedState& s) {
    if (!s.NewImage(0, kImageSize - 1)) {
        std::abort();
    }
    const SourceId file = s.Written.AddSource(SourceKind::File, "scattered.hex");
    for (std::int64_t i = 0; i < kGapRanges; ++i) {
        const auto line = static_cast<std::uint32_t>(i + 1);
        s.Written.AddRun(i * kGapStride, i * kGapStride + 15, file, line, line);
    }
    // The history starts from the scattered image, as after its load.
    s.History.Restart();
}

void BM_FillGapsMillionRanges(benchmark::State& state, Phase phase) {
    Measure(state, phase, ScatteredImage, [](SharedState& s) {
        FillGaps(s, s.Buffer.First, s.Buffer.Last, 0);
        s.History.Close();
    });
    state.counters["ranges"] = static_cast<double>(kGapRanges);
}
BENCHMARK_CAPTURE(BM_FillGapsMillionRanges, plain, Phase::Plain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FillGapsMillionRanges, step, Phase::Step)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FillGapsMillionRanges, undo, Phase::Undo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FillGapsMillionRanges, redo, Phase::Redo)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The history of the largest image (2 GiB) written whole, as after loading
// one 2 GiB file: what it holds beside the image after a put of 16 bytes, a
// Block Store of 1 MiB, a Clear Range of 1 MiB and Fill Gaps, and what the
// whole load would have needed (over the default limit: it starts a new
// history). Timed: undoing and redoing those four steps.
void BM_HistoryOfLargestImage(benchmark::State& state) {
    SharedState s;
    std::swap(s.Buffer, RandomImage(kMaxImageSize));
    s.KeepHistory();
    const SourceId file = s.Written.AddSource(SourceKind::File, "whole.bin");
    s.Written.AddRun(s.Buffer.First, s.Buffer.Last, file, 0, 0);
    const UndoHistory::Closed load = s.History.Close("Load whole.bin");
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    const std::array<std::uint8_t, 16> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    PutBytes(s, 0x1000, bytes);
    s.History.Close();
    StoreBlock(s, 0x40000000, 0x40000000 + kMiB - 1, 0);
    s.History.Close();
    ClearRange(s, 0x60000000, 0x60000000 + kMiB - 1);
    s.History.Close();
    FillGaps(s, s.Buffer.First, s.Buffer.Last, 0xAA);
    s.History.Close();
    state.counters["load_needed_MiB"] = static_cast<double>(load.needed) / kMiB;
    state.counters["load_kept"] = load.added ? 1 : 0;
    state.counters["steps"] = static_cast<double>(s.History.StepsDone());
    state.counters["history_MiB"] = static_cast<double>(s.History.Memory()) / kMiB;
    state.counters["shadow_MiB"] = static_cast<double>(s.History.ShadowMemory()) / kMiB;
    for (auto _ : state) {
        while (s.History.Undo()) {
        }
        while (s.History.Redo()) {
        }
        benchmark::ClobberMemory();
    }
    std::swap(s.Buffer, RandomImage(kMaxImageSize));
}
BENCHMARK(BM_HistoryOfLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
