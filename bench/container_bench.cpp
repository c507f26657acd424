// The container formats beside Intel HEX over the same 64 MiB image in the
// same run: loads of UF2 and TI-TXT files next to the load of the HEX file
// (the goal: at least half its speed, in image bytes a second), and exports
// as UF2, DFU, TI-TXT and C next to the HEX export (the goal: within 1.5
// times its time).
#include "BenchImage.h"
#include "BenchScratch.h"
#include "export/Exporter.h"
#include "load/ObjectFileLoader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace quillon::bench {
namespace {

class FailSink : public MessageSink {
  public:
    void Show(const Message&) override { failed = true; }
    bool failed = false;
};

// Above 16 MiB, as the large parts' files are.
constexpr std::int64_t kFirst = 0x01000000;

SharedState& Source() {
    static SharedState shared = [] {
        SharedState s;
        if (!s.NewImage(kFirst, kFirst + kImageSize - 1)) {
            std::abort();
        }
        FillRandom(s.Buffer, 5);
        // Written whole, as a load of the image leaves it.
        s.Written.MarkWritten(kFirst, kFirst + kImageSize - 1, "bench");
        return s;
    }();
    return shared;
}

struct Format {
    const char* name;
    std::optional<ExportFormat> as; // HEX when absent
    std::optional<LoadFormat> load;
};
constexpr Format kFormats[] = {
    {"hex", std::nullopt, LoadFormat::IntelHex},
    {"uf2", ExportFormat::Uf2, LoadFormat::Uf2},
    {"txt", ExportFormat::TiTxt, LoadFormat::TiTxt},
    {"dfu", ExportFormat::DfuSe, LoadFormat::DfuSe},
    {"c", ExportFormat::CArray, std::nullopt},
};

ExportPlan Plan(int index) {
    ExportOptions o;
    o.format = ObjectFormat::IntelHex;
    o.writeAs = kFormats[index].as;
    o.first = kFirst;
    o.last = kFirst + kImageSize - 1;
    o.family = 0xE48BFF56;
    return PlanExport(Source(), o, ScratchDir() + "/bench." + kFormats[index].name);
}

// The file of each format, written once for the run.
const std::string& FileOf(int index) {
    static std::string paths[std::size(kFormats)];
    if (paths[index].empty()) {
        const ExportPlan plan = Plan(index);
        FailSink sink;
        if (!plan.error.empty() || WriteExport(Source(), plan, sink).failed) {
            std::abort();
        }
        paths[index] = plan.files.front().path;
    }
    return paths[index];
}

// range(0): 0 HEX (the reference), 1 UF2, 2 TI-TXT. End to end, the written
// ranges kept as the program keeps them.
void BM_ContainerLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const std::string& path = FileOf(index);
    SharedState s;
    if (!CreateImage(s.Buffer, kFirst, kFirst + kImageSize - 1)) {
        std::abort();
    }
    s.LoadFilePath = path;
    FailSink sink;
    const LoadChoice choice{kFormats[index].load, std::nullopt, std::nullopt};
    for (auto _ : state) {
        s.Written.Reset();
        s.Steps.Start(s.Buffer.First, s.Buffer.Last);
        LoadObjectFileWith(s, sink, s.Buffer.First, s.Buffer.Last, "bench", choice);
    }
    if (sink.failed || s.Failed()) {
        state.SkipWithError("load failed");
    }
    state.SetLabel(kFormats[index].name);
    state.counters["image_bytes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kImageSize), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContainerLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 0 HEX (the reference), 1 UF2, 2 TI-TXT, 3 DFU, 4 C.
void BM_ContainerExport(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const ExportPlan plan = Plan(index);
    FailSink sink;
    bool failed = !plan.error.empty();
    for (auto _ : state) {
        failed = failed || WriteExport(Source(), plan, sink).failed;
    }
    if (failed) {
        state.SkipWithError("export failed");
    }
    state.SetLabel(kFormats[index].name);
    state.counters["image_bytes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kImageSize), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContainerExport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quillon::bench
