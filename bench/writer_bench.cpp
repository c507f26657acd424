#include "BenchImage.h"
#include "BenchScratch.h"
#include "save/Writers.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace quillon::bench {
namespace {

class NullSink : public MessageSink {
  public:
    void Show(const Message& message) override { failed = !message.text.empty(); }
    bool failed = false;
};

// The image and worker values the writers read, built once.
SharedState& WriterState() {
    static SharedState shared = [] {
        SharedState s;
        if (!CreateImage(s.Buffer, 0, kImageSize - 1)) {
            std::abort();
        }
        FillRandom(s.Buffer, 2);
        s.SaveFirstAddr = s.Buffer.First;
        s.SaveLastAddr = s.Buffer.Last;
        return s;
    }();
    return shared;
}

// Bytes per second of file written (text for HEX and S-records), wall clock, with the
// image bytes per second beside it. Record length from the argument.
// fresh: the file is removed (untimed) before each save, so that the save
// creates a new file instead of replacing one (see the note on renames in
// BM_PlainWrite).
void RunWriter(benchmark::State& state, Writer write, const char* name, bool fresh = false) {
    SharedState& shared = WriterState();
    shared.SaveRecordLength = state.range(0);
    const std::string path = ScratchDir() + "/" + name;
    NullSink sink;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            unlink(path.c_str());
            state.ResumeTiming();
        }
        write(shared, sink, path);
    }
    if (sink.failed) {
        state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["image_bytes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * shared.Buffer.Size), benchmark::Counter::kIsRate);
}

void BM_WriteHexFile(benchmark::State& state) {
    RunWriter(state, WriteHexFile, "out.hex");
}
BENCHMARK(BM_WriteHexFile)->Arg(0x10)->Arg(0xFF)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSRecordFile(benchmark::State& state) {
    RunWriter(state, WriteSRecordFile, "out.s");
}
BENCHMARK(BM_WriteSRecordFile)->Arg(0x10)->Arg(0xF0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteHexFileNew(benchmark::State& state) {
    RunWriter(state, WriteHexFile, "new.hex", true);
}
BENCHMARK(BM_WriteHexFileNew)->Arg(0x10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteSRecordFileNew(benchmark::State& state) {
    RunWriter(state, WriteSRecordFile, "new.s", true);
}
BENCHMARK(BM_WriteSRecordFileNew)->Arg(0x10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteBinFile(benchmark::State& state) {
    RunWriter(state, WriteBinFile, "out.bin");
}
BENCHMARK(BM_WriteBinFile)->Arg(0x10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: write() of a buffer as large as a writer's output, in 1 MiB
// chunks, over the previous file (range(1) == 0) or into a new one (1).
// Sizes: the binary image, and about the HEX text of it at 16 bytes per
// record. ext4 starts writing a file back when it is truncated or renamed
// over, so replacing costs more than creating.
void BM_PlainWrite(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto buffer = std::make_unique<char[]>(size);
    const std::string path = ScratchDir() + "/plain";
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    for (auto _ : state) {
        if (state.range(1) == 1) {
            state.PauseTiming();
            unlink(path.c_str());
            state.ResumeTiming();
        }
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = write(fd, buffer.get() + done, std::min(kChunk, size - done));
            if (n <= 0) {
                state.SkipWithError("write failed");
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainWrite)
    ->Args({kImageSize, 0})
    ->Args({kImageSize / 16 * 45, 0})
    ->Args({kImageSize / 16 * 45, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace quillon::bench
