// The parallel reading of HEX and S-record files against the serial one. One
// input is loaded by the serial reader at the best and the plain level, and
// by the parallel reader with chunks and batches of a few bytes (so that even
// a short input is cut into many), on the caller alone and over a few
// threads, at both levels. Every load must end alike: the same message at the
// same line with the same detail, the same ErrorFlag, the same image, the
// same written ranges and overlaps.
//
// The last input byte chooses: bit 0 HEX or S-record, bits 1-3 the chunk,
// bits 4-5 the batch, bit 6 an offset, bit 7 whether written ranges are kept.
// With the longer chunks the input follows 4 KiB of records that are read
// and skipped (a start address, a header): a chunk reads up to 4 KiB beyond
// its slice to find its last line's end, and only a file longer than that
// fills its buffers.
#include "FuzzLoad.h"
#include "base/ThreadPool.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "records/SimdLevel.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace quillon;
using quillon::fuzz::Violation;

constexpr std::int64_t kImageFirst = 0x10000;
constexpr std::int64_t kImageLast = 0x2FFFF;
constexpr std::size_t kChunks[] = {1, 2, 7, 16, 45, 97, 256, 1000};
constexpr std::size_t kChunksPerBatch[] = {1, 2, 5, 16};

class RecordingSink : public MessageSink {
  public:
    void Show(const Message& message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

struct Outcome {
    SharedState state;
    RecordingSink sink;
};

void Load(Outcome& out, const fuzz::MemoryFile& file, const char* name, std::int64_t offset,
          bool tracking) {
    if (out.state.Buffer.Size == 0 && !CreateImage(out.state.Buffer, kImageFirst, kImageLast)) {
        Violation("cannot create the image");
    }
    out.state.ClearImage();
    out.state.Written.SetTracking(tracking);
    out.state.ErrorFlag = kErrorNone;
    out.state.LoadFilePath = file.path();
    out.state.LoadOffset = offset;
    out.sink.messages.clear();
    LoadObjectFile(out.state, out.sink, kImageFirst, kImageLast, name);
}

std::string WrittenText(const WrittenRanges& w) {
    std::string out;
    for (const WrittenRange& r : w.Ranges()) {
        out += std::to_string(r.first) + "-" + std::to_string(r.last) + " " +
               std::to_string(r.source) + " " + std::to_string(r.firstLine) + "-" +
               std::to_string(r.lastLine) + "\n";
    }
    for (const Overlap& o : w.Overlaps()) {
        out += "over " + std::to_string(o.first) + "-" + std::to_string(o.last) + " " +
               std::to_string(o.source) + "@" + std::to_string(o.firstLine) + "-" +
               std::to_string(o.lastLine) + " on " + std::to_string(o.earlier) + "@" +
               std::to_string(o.earlierFirstLine) + "-" + std::to_string(o.earlierLastLine) + "\n";
    }
    return out + "overlaps " + std::to_string(w.OverlapCount());
}

void ExpectSame(const Outcome& serial, const Outcome& other, const char* what) {
    const auto differ = [&](const char* part) {
        std::fprintf(stderr, "%s: %s differs from the serial load\n", what, part);
        Violation("a load ended differently");
    };
    if (other.sink.messages.size() != serial.sink.messages.size()) {
        differ("the number of messages");
    }
    for (std::size_t i = 0; i < serial.sink.messages.size(); ++i) {
        const Message& a = serial.sink.messages[i];
        const Message& b = other.sink.messages[i];
        if (a.kind != b.kind || a.text != b.text || a.line != b.line || a.detail != b.detail) {
            std::fprintf(stderr, "serial: %s\nother: %s\n", DescribeMessage(a).c_str(),
                         DescribeMessage(b).c_str());
            differ("the message");
        }
    }
    if (other.state.ErrorFlag != serial.state.ErrorFlag) {
        differ("ErrorFlag");
    }
    if (std::memcmp(other.state.Buffer.Bytes.data(), serial.state.Buffer.Bytes.data(),
                    static_cast<std::size_t>(serial.state.Buffer.Size)) != 0) {
        differ("the image");
    }
    if (WrittenText(other.state.Written) != WrittenText(serial.state.Written)) {
        differ("the written ranges or overlaps");
    }
}

struct Runs {
    fuzz::MemoryFile file;
    ThreadPool alone{0};
    ThreadPool few{3};
    Outcome serial;
    Outcome other;
};

} // namespace

// About 4 KiB of lines each reader reads and skips.
const std::string& Filler(bool hex) {
    static const auto make = [](const char* line) {
        std::string out;
        while (out.size() < 4200) {
            out += line;
        }
        return out;
    };
    static const std::string hexFiller = make(":0400000300000000F9\r\n");
    static const std::string sFiller = make("S00600004844521B\r\n");
    return hex ? hexFiller : sFiller;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::LoadCase c;
    if (!fuzz::SplitInput(data, size, c)) {
        return 0;
    }
    static Runs runs;
    const bool hex = (c.choice & 1) == 0;
    const char* name = hex ? "prog.hex" : "prog.s";
    const std::size_t chunk = kChunks[(c.choice >> 1) & 7];
    if (chunk >= 45) {
        runs.file.Set(Filler(hex) + std::string(c.file));
    } else {
        runs.file.Set(c.file);
    }
    const std::size_t batch = chunk * kChunksPerBatch[(c.choice >> 4) & 3];
    const std::int64_t offset = (c.choice & 0x40) != 0 ? -0x10000 : 0;
    const bool tracking = (c.choice & 0x80) == 0;

    ParallelTextTuning& tuning = ParallelTextSettings();
    const ParallelTextTuning saved = tuning;
    const SimdLevel best = DetectedSimdLevel();

    tuning.threshold = std::numeric_limits<std::int64_t>::max();
    LimitSimdLevel(best);
    Load(runs.serial, runs.file, name, offset, tracking);
    LimitSimdLevel(SimdLevel::Plain);
    Load(runs.other, runs.file, name, offset, tracking);
    ExpectSame(runs.serial, runs.other, "serial, plain");

    for (const SimdLevel level : {best, SimdLevel::Plain}) {
        LimitSimdLevel(level);
        for (ThreadPool* pool : {&runs.alone, &runs.few}) {
            tuning = ParallelTextTuning{0, batch, chunk, 1, pool};
            Load(runs.other, runs.file, name, offset, tracking);
            ExpectSame(runs.serial, runs.other,
                       pool == &runs.alone ? "parallel, one thread" : "parallel, threads");
        }
    }
    LimitSimdLevel(best);
    tuning = saved;
    return 0;
}
