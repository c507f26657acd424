// The exporter on a random image with random choices, written through the
// files' real buffers into a scratch directory. Every plan it accepts must
// write and read back to exactly the bytes meant (the export's own verify);
// the sanitizers watch every write into the buffers, whose edges the large
// images with short records reach.
//
// Input: 16 bytes of choices, then 8 bytes for each write into the image
// (offset 3, length 3, value 1, kind 1; offsets taken modulo the image's
// size, lengths too where kind says long, else modulo 1 KiB).
#include "FuzzLoad.h"
#include "export/Exporter.h"
#include "image/SharedState.h"
#include "sums/FillRange.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using quillon::fuzz::Violation;

struct ImageChoice {
    std::int64_t first;
    std::int64_t size;
};
// Eight 64 KiB blocks: what it takes for the text of one-byte records to
// end just at the end of a file's buffer (its base records too); one across
// 1 MiB for segment addressing; one at the top of the address space.
constexpr ImageChoice kImages[] = {
    {0x00000000, 0x80000},
    {0x000F0000, 0x20000},
    {0x08000000, 0x10000},
    {0xFFFF0000, 0x10000},
};
constexpr int kLaneChoices[] = {1, 2, 4, 8};
constexpr int kSwapChoices[] = {1, 2, 4, 8};
constexpr std::size_t kChoiceBytes = 16;
constexpr std::size_t kWriteBytes = 8;
constexpr std::size_t kMaxWrites = 16;
// Exports whose text would be much longer than a file's buffer are left
// out: they only repeat what shorter ones reach, slowly.
constexpr double kMaxText = 1.25 * (1 << 20);

class Sink : public quillon::MessageSink {
  public:
    void Show(const quillon::Message&) override { ++count; }
    std::size_t count = 0;
};

struct Harness {
    Harness() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/export-fuzz.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Violation("mkdtemp failed");
        }
        dir = pattern;
        for (std::size_t i = 0; i < std::size(kImages); ++i) {
            if (!states[i].NewImage(kImages[i].first, kImages[i].first + kImages[i].size - 1)) {
                Violation("cannot create the image");
            }
        }
    }
    ~Harness() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    quillon::SharedState states[std::size(kImages)];
};

std::int64_t Bytes3(const std::uint8_t* p) {
    return std::int64_t{p[0]} << 16 | std::int64_t{p[1]} << 8 | p[2];
}

std::uint32_t Bytes4(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Fills or patterns first..first+length-1 (inside the image) and marks it
// written.
void WriteInto(quillon::SharedState& state, std::int64_t at, std::int64_t length,
               std::uint8_t value, std::uint8_t kind) {
    const std::int64_t last = std::min(state.Buffer.Last, at + length - 1);
    if ((kind & 1) == 0) {
        quillon::FillRange(state.Buffer, at, last, value);
    } else {
        std::uint32_t seed = value | std::uint32_t{kind} << 8;
        for (std::int64_t a = at; a <= last; ++a) {
            seed = seed * 1103515245U + 12345U;
            *state.Buffer.At(a) = static_cast<std::uint8_t>(seed >> 16);
        }
    }
    state.Written.MarkWritten(at, last, "fuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < kChoiceBytes) {
        return 0;
    }
    const std::uint8_t* c = data;
    const std::size_t imageIndex = c[4] % std::size(kImages);
    const ImageChoice image = kImages[imageIndex];
    quillon::SharedState& state = harness.states[imageIndex];
    state.ClearImage();

    const std::size_t writes = std::min(kMaxWrites, (size - kChoiceBytes) / kWriteBytes);
    for (std::size_t i = 0; i < writes; ++i) {
        const std::uint8_t* w = data + kChoiceBytes + i * kWriteBytes;
        const std::int64_t at = image.first + Bytes3(w) % image.size;
        const std::int64_t length = 1 + Bytes3(w + 3) % ((w[7] & 2) != 0 ? image.size : 0x400);
        WriteInto(state, at, length, w[6], w[7]);
    }

    quillon::ExportOptions o;
    o.format = static_cast<quillon::ObjectFormat>(c[0] % 3);
    o.writtenOnly = (c[1] & 0x01) != 0;
    o.hexAddressing =
        (c[1] & 0x02) != 0 ? quillon::HexAddressing::Segment : quillon::HexAddressing::Linear;
    o.count = (c[1] & 0x04) != 0;
    o.lineEnd = (c[1] & 0x08) != 0 ? quillon::LineEnd::Lf : quillon::LineEnd::CrLf;
    if ((c[1] & 0x10) != 0) {
        o.start = Bytes4(c + 5);
    }
    if ((c[1] & 0x20) != 0) {
        o.to = Bytes4(c + 9);
    }
    if ((c[1] & 0x40) != 0) {
        // Up to a few characters more than an S0 record holds.
        o.header = std::string(c[13] % 0x104, static_cast<char>('A' + c[13] % 26));
    }
    o.recordLength = c[2]; // 0 is refused
    o.sRecordType = static_cast<quillon::SRecordType>(c[3] & 3);
    o.lanes = kLaneChoices[(c[3] >> 2) & 3];
    o.laneWidth = 1 << ((c[3] >> 4) % 3);
    o.swap = kSwapChoices[(c[3] >> 6) & 3];
    o.verify = true;
    // What is written (the whole image when nothing is), or a range of the
    // image from two bytes.
    o.first = image.first;
    o.last = image.first + image.size - 1;
    if (const auto span = quillon::WrittenSpan(state.Written); span && (c[1] & 0x80) == 0) {
        o.first = span->first;
        o.last = span->last;
    } else if ((c[1] & 0x80) != 0) {
        const std::int64_t lo = std::min(c[14], c[15]);
        const std::int64_t hi = std::max(c[14], c[15]);
        o.first = image.first + lo * image.size / 0x100;
        o.last = image.first + (hi + 1) * image.size / 0x100 - 1;
    }

    if (o.format != quillon::ObjectFormat::Binary && o.recordLength > 0) {
        std::int64_t bytes = o.last - o.first + 1;
        if (o.writtenOnly) {
            bytes = 0;
            for (const quillon::WrittenRange& r : state.Written.Ranges()) {
                bytes += std::max<std::int64_t>(0, std::min(r.last, o.last) -
                                                       std::max(r.first, o.first) + 1);
            }
        }
        if (static_cast<double>(bytes) * (2.0 + 13.0 / static_cast<double>(o.recordLength)) >
            kMaxText) {
            return 0;
        }
    }

    const std::string path = harness.dir + "/out.dat";
    const quillon::ExportPlan plan = quillon::PlanExport(state, o, path);
    if (!plan.error.empty()) {
        if (!std::filesystem::is_empty(harness.dir)) {
            Violation("a refused export wrote a file");
        }
    } else {
        Sink sink;
        const quillon::ExportResult result = quillon::WriteExport(state, plan, sink);
        if (result.failed) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            Violation("an accepted export did not write or read back as meant");
        }
        if (sink.count != 0 || result.files.size() != plan.files.size()) {
            Violation("an export that did not fail left files out or showed a message");
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(harness.dir)) {
        std::filesystem::remove(entry.path());
    }
    return 0;
}
