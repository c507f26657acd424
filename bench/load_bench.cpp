#include "BenchImage.h"
#include "BenchScratch.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "records/IntelHexCodec.h"
#include "records/SimdLevel.h"
#include "save/Writers.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

// Above 16 MiB, so that the HEX file sets its bases with 04 records only and
// the S-record file is all S3, as files of large parts are.
constexpr std::int64_t kLoadFirst = 0x01000000;

class FailSink : public MessageSink {
  public:
    void Show(const Message&) override { failed = true; }
    bool failed = false;
};

struct LoadFile {
    const char* name;
    Writer write;
    int recordLength;
};

const LoadFile kFiles[] = {
    {"load.hex", WriteHexFile, 0x10},     {"load.s", WriteSRecordFile, 0x10},
    {"load.bin", WriteBinFile, 0x10},     {"load32.hex", WriteHexFile, 0x20},
    {"load32.s", WriteSRecordFile, 0x20},
};

// The files of one 64 MiB random image, 16 data bytes per record (and 32 in
// the last two), written once for the run.
const std::string& FilePath(int index) {
    static const std::string* paths = [] {
        auto* out = new std::string[std::size(kFiles)];
        SharedState s = RandomImageToSave(kLoadFirst, kImageSize, 3);
        FailSink sink;
        for (std::size_t i = 0; i < std::size(kFiles); ++i) {
            out[i] = ScratchDir() + "/" + kFiles[i].name;
            s.SaveRecordLength = kFiles[i].recordLength;
            kFiles[i].write(s, sink, out[i]);
        }
        if (sink.failed) {
            std::abort();
        }
        return out;
    }();
    return paths[index];
}

// Loads a file into an image of its range, end to end: open, format choice,
// reading, placing, checksums. Bytes per second are those of the file.
void LoadEndToEnd(benchmark::State& state, bool keepRanges) {
    const int index = static_cast<int>(state.range(0));
    const std::string& path = FilePath(index);
    SharedState s;
    s.Written.SetTracking(keepRanges);
    if (!CreateImage(s.Buffer, kLoadFirst, kLoadFirst + kImageSize - 1)) {
        std::abort();
    }
    s.LoadFilePath = path;
    FailSink sink;
    for (auto _ : state) {
        // Each load is a first one: over the last, every record would be
        // compared with the bytes the file wrote before.
        s.Written.Reset();
        s.Steps.Start(s.Buffer.First, s.Buffer.Last);
        LoadObjectFile(s, sink, s.Buffer.First, s.Buffer.Last, kFiles[index].name);
    }
    if (sink.failed || s.Failed()) {
        state.SkipWithError("load failed");
    }
    state.SetLabel(kFiles[index].name);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["image_bytes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * s.Buffer.Size), benchmark::Counter::kIsRate);
}
void BM_Load(benchmark::State& state) {
    LoadEndToEnd(state, true);
}
BENCHMARK(BM_Load)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The HEX (0) and S-record (1) loads read serially (0) or decoded over the
// thread pool (1), with the written ranges kept (1, as the program does) or
// not (0), beside BM_PlainRead of the same files in the same run. Under
// taskset -c with fewer processors, the ratio of the two sets the floor
// (ParallelTextTuning::minProcessors).
void BM_LoadSerialOrParallel(benchmark::State& state) {
    const ParallelTextTuning saved = ParallelTextSettings();
    if (state.range(1) == 0) {
        ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
    } else {
        // Also below the processor floor: run under taskset, this measures it.
        ParallelTextSettings().minProcessors = 1;
    }
    LoadEndToEnd(state, state.range(2) == 1);
    state.SetLabel(std::string(kFiles[state.range(0)].name) +
                   (state.range(1) == 0 ? " serial" : " parallel") +
                   (state.range(2) == 1 ? " ranges" : ""));
    ParallelTextSettings() = saved;
}
BENCHMARK(BM_LoadSerialOrParallel)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Where the parallel reading starts to pay: HEX files of about 0.7 to 22 MiB
// (images of 256 KiB to 8 MiB, range(0) in KiB) read serially (range(1) 0)
// and in parallel (1) with the written ranges kept, as the program does.
// The threshold is the size from which the parallel reading is not slower.
const std::string& SizedHexFile(std::int64_t imageKiB) {
    static std::vector<std::pair<std::int64_t, std::string>> files;
    for (const auto& [kib, path] : files) {
        if (kib == imageKiB) {
            return path;
        }
    }
    SharedState s = RandomImageToSave(kLoadFirst, imageKiB * 1024, 5);
    FailSink sink;
    std::string path = ScratchDir() + "/sized" + std::to_string(imageKiB) + ".hex";
    WriteHexFile(s, sink, path);
    if (sink.failed) {
        std::abort();
    }
    files.emplace_back(imageKiB, path);
    return files.back().second;
}

void BM_ParallelThreshold(benchmark::State& state) {
    const std::int64_t kib = state.range(0);
    const std::string& path = SizedHexFile(kib);
    const ParallelTextTuning saved = ParallelTextSettings();
    ParallelTextSettings().threshold =
        state.range(1) == 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    SharedState s;
    if (!CreateImage(s.Buffer, kLoadFirst, kLoadFirst + kib * 1024 - 1)) {
        std::abort();
    }
    s.LoadFilePath = path;
    FailSink sink;
    for (auto _ : state) {
        s.Written.Reset();
        s.Steps.Start(s.Buffer.First, s.Buffer.Last);
        LoadObjectFile(s, sink, s.Buffer.First, s.Buffer.Last, "sized.hex");
    }
    ParallelTextSettings() = saved;
    if (sink.failed || s.Failed()) {
        state.SkipWithError("load failed");
    }
    state.SetLabel(std::to_string(FileSize(path) >> 10) + " KiB of text" +
                   (state.range(1) == 0 ? " serial" : " parallel"));
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ParallelThreshold)
    ->ArgsProduct({{256, 512, 1024, 2048, 4096, 8192}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same HEX (0) and S-record (1) loads, and those of 32-byte records (3,
// 4), with the codecs held to the plain
// (level 0), SSE2 (1) or AVX2 (2) variants, read serially: one thread.
void BM_LoadAtLevel(benchmark::State& state) {
    const ParallelTextTuning saved = ParallelTextSettings();
    ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
    LimitSimdLevel(static_cast<SimdLevel>(state.range(1)));
    BM_Load(state);
    LimitSimdLevel(SimdLevel::Avx2);
    ParallelTextSettings() = saved;
}
BENCHMARK(BM_LoadAtLevel)
    ->ArgsProduct({{0, 1, 3, 4}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The limit: read() of the same file from the page cache into a 1 MiB
// buffer, as the line reader reads it.
void BM_PlainRead(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const std::string& path = FilePath(index);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const auto buffer = std::make_unique<char[]>(kChunk);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, buffer.get(), kChunk) > 0) {
        }
        close(fd);
        benchmark::ClobberMemory();
    }
    state.SetLabel(kFiles[index].name);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_PlainRead)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The binary load reads straight into the image: the limit for it is a read()
// of the whole file into a buffer of its size.
void BM_PlainReadIntoImage(benchmark::State& state) {
    const std::string& path = FilePath(2);
    BufferArea area;
    if (!CreateImage(area, 0, kImageSize - 1)) {
        std::abort();
    }
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(area.Size)) {
            const ssize_t n = read(fd, area.Bytes.data() + done, area.Size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * area.Size);
}
BENCHMARK(BM_PlainReadIntoImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// What noting the written ranges costs a load: the 64 MiB HEX file loaded
// with the noting off and on, one after the other (in turns which goes
// first) within each iteration, so that both see the same machine. The
// cost is the median over the pairs of the on/off ratio of the thread's CPU
// time, which a machine shared with other work disturbs least.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_LoadHexTrackingCost(benchmark::State& state) {
    const std::string& path = FilePath(0);
    SharedState s;
    if (!s.NewImage(kLoadFirst, kLoadFirst + kImageSize - 1)) {
        std::abort();
    }
    s.LoadFilePath = path;
    FailSink sink;
    std::vector<double> ratios;
    double off = 0;
    double on = 0;
    bool tracked = true;
    for (auto _ : state) {
        double pair[2] = {0, 0};
        const auto wall = std::chrono::steady_clock::now();
        for (int k = 0; k < 2; ++k) {
            const bool tracking = (k + ratios.size()) % 2 == 1;
            s.Written.Reset();
            s.Steps.Start(s.Buffer.First, s.Buffer.Last);
            s.Written.SetTracking(tracking);
            const double t0 = ThreadSeconds();
            LoadObjectFile(s, sink, s.Buffer.First, s.Buffer.Last, kFiles[0].name);
            pair[tracking ? 1 : 0] = ThreadSeconds() - t0;
            tracked = tracked && (s.Written.Ranges().size() == (tracking ? 1u : 0u));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        off += pair[0];
        on += pair[1];
        ratios.push_back(pair[1] / pair[0]);
    }
    if (sink.failed || s.Failed() || !tracked) {
        state.SkipWithError("load failed or ranges not tracked");
    }
    std::sort(ratios.begin(), ratios.end());
    const auto n = static_cast<double>(state.iterations());
    state.counters["off_cpu_ms"] = 1000 * off / n;
    state.counters["on_cpu_ms"] = 1000 * on / n;
    state.counters["cost_%"] = 100 * (ratios[ratios.size() / 2] - 1);
}
BENCHMARK(BM_LoadHexTrackingCost)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);

// The same 200,000 records of 16 bytes as a HEX file in three orders:
// ascending (0), descending (1), and two ascending halves taking turns (2),
// each record with an 04 record before it where its block is not the last
// one named.
constexpr int kOrderRecords = 200000;
constexpr std::int64_t kOrderRecordBytes = 16;
constexpr const char* kOrderNames[] = {"ascending", "descending", "interleaved"};

const std::string& RecordOrderFile(int order) {
    static std::string paths[3];
    if (!paths[order].empty()) {
        return paths[order];
    }
    std::vector<int> records(kOrderRecords);
    for (int i = 0; i < kOrderRecords; ++i) {
        const int half = kOrderRecords / 2;
        records[static_cast<std::size_t>(i)] =
            order == 0 ? i
                       : (order == 1 ? kOrderRecords - 1 - i : (i % 2 == 0 ? i / 2 : half + i / 2));
    }
    std::string text;
    char line[ihex::kRecordOverhead + 2 * ihex::kMaxData + 2];
    std::uint32_t seed = 7;
    std::int64_t block = -1;
    for (const int r : records) {
        const std::int64_t address = r * kOrderRecordBytes;
        if (address >> 16 != block) {
            block = address >> 16;
            const std::uint8_t base[2] = {static_cast<std::uint8_t>(block >> 8),
                                          static_cast<std::uint8_t>(block)};
            text.append(line, ihex::EncodeRecord(line, ihex::kTypeLinearAddress, 0, base, 2));
            text += "\r\n";
        }
        std::uint8_t data[kOrderRecordBytes];
        for (std::uint8_t& b : data) {
            seed = seed * 1103515245U + 12345U;
            b = static_cast<std::uint8_t>(seed >> 16);
        }
        text.append(line, ihex::EncodeRecord(line, ihex::kTypeData,
                                             static_cast<std::uint16_t>(address & 0xFFFF), data,
                                             sizeof data));
        text += "\r\n";
    }
    text += ":00000001FF\r\n";
    paths[order] = ScratchDir() + "/order-" + kOrderNames[order] + ".hex";
    std::ofstream(paths[order], std::ios::binary) << text;
    return paths[order];
}

// The three orders loaded one after the other in each iteration, as the
// program loads them (range(0) 0: decoded over the thread pool) or read
// serially (1); the counters give each load's time and the two ratios to
// the ascending load (the limit: 2). The interleaved file has an 04 record
// before every data record, so twice the lines of the others.
void BM_LoadRecordOrder(benchmark::State& state) {
    const ParallelTextTuning saved = ParallelTextSettings();
    if (state.range(0) == 1) {
        ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
    }
    SharedState s;
    if (!s.NewImage(0, kOrderRecords * kOrderRecordBytes - 1)) {
        std::abort();
    }
    FailSink sink;
    double seconds[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int order = 0; order < 3; ++order) {
            s.Written.Reset();
            s.Steps.Start(s.Buffer.First, s.Buffer.Last);
            s.LoadFilePath = RecordOrderFile(order);
            const auto t0 = std::chrono::steady_clock::now();
            LoadObjectFile(s, sink, s.Buffer.First, s.Buffer.Last, "order.hex");
            seconds[order] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    ParallelTextSettings() = saved;
    if (sink.failed || s.Failed() || s.Written.BytesWritten() != s.Buffer.Size) {
        state.SkipWithError("load failed");
    }
    state.SetLabel(state.range(0) == 0 ? "parallel" : "serial");
    const auto n = static_cast<double>(state.iterations());
    state.counters["ascending_ms"] = 1000 * seconds[0] / n;
    state.counters["descending_ms"] = 1000 * seconds[1] / n;
    state.counters["interleaved_ms"] = 1000 * seconds[2] / n;
    state.counters["descending_ratio"] = seconds[1] / seconds[0];
    state.counters["interleaved_ratio"] = seconds[2] / seconds[0];
}
BENCHMARK(BM_LoadRecordOrder)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: objcopy reading the same files (to binary, into the page cache).
void BM_ObjcopyRecordOrder(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const std::string command =
        "objcopy -I ihex -O binary " + RecordOrderFile(order) + " " + ScratchDir() + "/order.bin";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("objcopy failed (package binutils)");
            break;
        }
    }
    state.SetLabel(kOrderNames[order]);
}
BENCHMARK(BM_ObjcopyRecordOrder)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
