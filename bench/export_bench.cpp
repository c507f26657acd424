// Export beside the File Save writers it must keep pace with: the whole
// 64 MiB image as Intel HEX and as S-records, 16 bytes a record, each
// export next to the --save writer of its format over the same image into
// the same directory, so that their ratio is read within one run.
#include "BenchImage.h"
#include "BenchScratch.h"
#include "export/Exporter.h"
#include "save/Writers.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace quillon::bench {
namespace {

class NullSink : public MessageSink {
  public:
    void Show(const Message&) override { failed = true; }
    bool failed = false;
};

SharedState& ExportState() {
    static SharedState shared = [] {
        SharedState s;
        if (!s.NewImage(0, kImageSize - 1)) {
            std::abort();
        }
        FillRandom(s.Buffer, 3);
        // Written whole, as a load of the image would leave it: the
        // written-only export then writes the same records.
        s.Written.MarkWritten(0, kImageSize - 1, "bench");
        s.SaveFirstAddr = 0;
        s.SaveLastAddr = kImageSize - 1;
        s.SaveRecordLength = 0x10;
        return s;
    }();
    return shared;
}

void Report(benchmark::State& state, const std::string& path, bool failed) {
    if (failed) {
        state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The reference: what --save writes (range(0): 0 HEX, 1 S).
void BM_SaveWriter(benchmark::State& state) {
    SharedState& s = ExportState();
    const bool hex = state.range(0) == 0;
    const std::string path = ScratchDir() + (hex ? "/save.hex" : "/save.s");
    NullSink sink;
    for (auto _ : state) {
        (hex ? WriteHexFile : WriteSRecordFile)(s, sink, path);
    }
    Report(state, path, sink.failed);
}
BENCHMARK(BM_SaveWriter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export of the same range (range(1): 1 written-only, which here is
// the whole image).
void BM_Export(benchmark::State& state) {
    SharedState& s = ExportState();
    const bool hex = state.range(0) == 0;
    ExportOptions o;
    o.format = hex ? ObjectFormat::IntelHex : ObjectFormat::SRecord;
    o.first = 0;
    o.last = kImageSize - 1;
    o.writtenOnly = state.range(1) == 1;
    const std::string path = ScratchDir() + (hex ? "/export.hex" : "/export.s");
    const ExportPlan plan = PlanExport(s, o, path);
    NullSink sink;
    bool failed = !plan.error.empty();
    for (auto _ : state) {
        failed = failed || WriteExport(s, plan, sink).failed;
    }
    Report(state, path, failed);
}
BENCHMARK(BM_Export)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace quillon::bench
