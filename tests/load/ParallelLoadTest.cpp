// The parallel reading of large HEX and S-record files against the serial
// readers: the same image, messages (with their lines and ErrorFlag at the
// time) and final ErrorFlag, over random files with and without one damaged
// line, and over the shared corpus. The size threshold and batch are lowered
// so that these small files are cut into many batches and chunks.

#include "base/AddressText.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "support/LoaderFixture.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"
#include "support/TuningGuard.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {
namespace {

struct Outcome {
    SharedState state;
    RecordingSink sink{&state};
    LoadNotes load;
};

struct Window {
    std::int64_t first;
    std::int64_t last;
    std::int64_t offset;
};

// What a load is compared by: the image apart, written ranges and overlaps.
std::string WrittenText(const SharedState& s) {
    std::string out;
    for (const WrittenRange& r : s.Written.Ranges()) {
        out += std::to_string(r.first) + "-" + std::to_string(r.last) + ":" +
               s.Written.Source(r.source).name + " " + std::to_string(r.firstLine) + "-" +
               std::to_string(r.lastLine) + "\n";
    }
    for (const Overlap& o : s.Written.Overlaps()) {
        out += "over " + std::to_string(o.first) + "-" + std::to_string(o.last) + " " +
               std::to_string(o.source) + "@" + std::to_string(o.firstLine) + "-" +
               std::to_string(o.lastLine) + " on " + std::to_string(o.earlier) + "@" +
               std::to_string(o.earlierFirstLine) + "-" + std::to_string(o.earlierLastLine) + "\n";
    }
    // The line each written byte is known by, where one is.
    for (const WrittenRange& r : s.Written.Ranges()) {
        for (std::int64_t a = r.first; a <= r.last; ++a) {
            std::uint32_t low = 0;
            std::uint32_t high = 0;
            out += s.Written.Lines().LinesOf(a, a, low, high) ? std::to_string(low) + " " : "? ";
        }
        out += "\n";
    }
    return out + "overlaps " + std::to_string(s.Written.OverlapCount());
}

// A load into a fresh image, after an earlier file (loaded serially) when
// before is not empty, with the written ranges kept or not.
struct LoadSetup {
    std::int64_t imageFirst = 0;
    std::int64_t imageLast = 0x7FFFF;
    std::string before;
    bool tracking = true;
};

void LoadOnce(Outcome& o, const std::string& path, const std::string& name, const Window& w,
              const LoadSetup& setup) {
    ASSERT_TRUE(CreateImage(o.state.Buffer, setup.imageFirst, setup.imageLast));
    o.state.Written.SetTracking(setup.tracking);
    if (!setup.before.empty()) {
        const ParallelTextTuning saved = ParallelTextSettings();
        ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
        o.state.LoadFilePath = setup.before;
        LoadObjectFile(o.state, o.sink, 0, setup.imageLast, "before.hex");
        ParallelTextSettings() = saved;
        o.sink.messages.clear();
        o.sink.flagsAtShow.clear();
        o.state.ErrorFlag = kErrorNone;
    }
    o.state.LoadFilePath = path;
    o.state.LoadOffset = w.offset;
    o.load = LoadObjectFile(o.state, o.sink, w.first, w.last, name);
}

// Batch and chunk lengths: chunks shorter than a line (some hold no line
// start at all), about a line or two, and many lines.
using Tunings = std::vector<std::pair<std::size_t, std::size_t>>;
const Tunings kTunings = {{2048, 97}, {700, 17}, {1 << 16, 1000}};

// Loads the file serially and in parallel with each batch length, and expects
// the same of every run.
void ExpectSameAsSerial(const std::string& path, const std::string& name, const Window& w,
                        const LoadSetup& setup = {}, const Tunings& tunings = kTunings) {
    const TuningGuard guard;
    ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
    Outcome serial;
    LoadOnce(serial, path, name, w, setup);
    for (const auto& [batch, chunk] : tunings) {
        SCOPED_TRACE(name + " batch " + std::to_string(batch) + "/" + std::to_string(chunk) +
                     " window " + HexDigits(static_cast<std::uint64_t>(w.first), 8) + "-" +
                     HexDigits(static_cast<std::uint64_t>(w.last), 8) + " offset " +
                     std::to_string(w.offset));
        ParallelTextSettings() = {0, batch, chunk, 1};
        Outcome parallel;
        LoadOnce(parallel, path, name, w, setup);
        ASSERT_EQ(parallel.sink.messages.size(), serial.sink.messages.size());
        for (std::size_t i = 0; i < serial.sink.messages.size(); ++i) {
            const Message& a = serial.sink.messages[i];
            const Message& b = parallel.sink.messages[i];
            EXPECT_EQ(b.kind, a.kind);
            EXPECT_EQ(b.text, a.text);
            EXPECT_EQ(b.file, a.file);
            EXPECT_EQ(b.line, a.line);
            EXPECT_EQ(b.detail, a.detail);
        }
        EXPECT_EQ(parallel.sink.flagsAtShow, serial.sink.flagsAtShow);
        EXPECT_EQ(parallel.state.ErrorFlag, serial.state.ErrorFlag);
        ASSERT_EQ(parallel.state.Buffer.Size, serial.state.Buffer.Size);
        EXPECT_EQ(std::memcmp(parallel.state.Buffer.Bytes.data(), serial.state.Buffer.Bytes.data(),
                              static_cast<std::size_t>(serial.state.Buffer.Size)),
                  0)
            << "the images differ";
        EXPECT_EQ(WrittenText(parallel.state), WrittenText(serial.state));
        // What fell outside the window, summed per chunk, is what the
        // serial reader counts record by record.
        EXPECT_EQ(parallel.load.loaded, serial.load.loaded);
        // The same warnings, at the same lines (the first damaged record
        // skipped among them).
        ASSERT_EQ(parallel.load.warnings.size(), serial.load.warnings.size());
        for (std::size_t i = 0; i < serial.load.warnings.size(); ++i) {
            EXPECT_EQ(parallel.load.warnings[i].line, serial.load.warnings[i].line);
            EXPECT_EQ(parallel.load.warnings[i].text, serial.load.warnings[i].text);
        }
        EXPECT_EQ(parallel.load.outside.count, serial.load.outside.count);
        if (serial.load.outside.count > 0) {
            EXPECT_EQ(parallel.load.outside.first, serial.load.outside.first);
            EXPECT_EQ(parallel.load.outside.last, serial.load.outside.last);
        }
    }
}

// How the data records of a random file follow one another.
enum class Order {
    Scattered,   // over few places, overlapping often
    Ascending,   // each above the one before, as most files are
    Contiguous,  // each where the one before ended, with records without
                 // data, gaps and a few steps back between
    Descending,  // each where the one after it begins, as a file written
                 // from the top down, with the same breaks
    Interleaved, // two contiguous runs taking turns
};

// Random HEX or S-record text: records out of order and overlapping, bases
// that move records in and out of the image, skipped record types, every
// line end, and optionally one damaged line.
class RandomText {
  public:
    explicit RandomText(std::uint32_t seed) : rng_(seed) {}

    std::string Make(bool hex, bool damaged, Order order) {
        const bool ordered = order != Order::Scattered;
        ordered_ = ordered;
        contiguous_ =
            order == Order::Contiguous || order == Order::Descending || order == Order::Interleaved;
        descending_ = order == Order::Descending;
        interleaved_ = order == Order::Interleaved;
        next_ = descending_ ? 0x10000 : 0;
        other_ = 0x8000;
        const int lines = ordered ? Pick(20, 250) : Pick(20, 600);
        const int bad = damaged ? Pick(0, lines - 1) : -1;
        std::string text;
        for (int i = 0; i < lines; ++i) {
            std::string line = hex ? HexLine() : SLine();
            if (i == bad) {
                Damage(line, hex);
            }
            text += line;
            if (i + 1 < lines || Pick(0, 1) == 1) {
                text += LineEnd();
            }
        }
        return text;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  private:
    // A contiguous record: its data starts where the last one's ended (or,
    // descending, ends where the last one's started; interleaved, where the
    // last one but one ended).
    std::pair<unsigned, std::string> Following(unsigned span) {
        if (interleaved_) {
            std::swap(next_, other_);
        }
        if (descending_) {
            return Preceding(span);
        }
        const int roll = Pick(0, 39);
        if (roll == 0) {
            next_ += static_cast<unsigned>(Pick(1, 40)); // a gap
        } else if (roll == 1) {
            next_ -= std::min(next_, static_cast<unsigned>(Pick(1, 40))); // a step back
        }
        const int n = Pick(0, 9) == 0 ? 0 : Pick(1, 32);
        if (next_ + static_cast<unsigned>(n) > span) {
            next_ = 0;
        }
        std::string d;
        for (int i = 0; i < n; ++i) {
            d += HexDigits(static_cast<unsigned>(Pick(0, 255)), 2);
        }
        const unsigned at = next_;
        next_ += static_cast<unsigned>(n);
        return {at, d};
    }

    std::pair<unsigned, std::string> Preceding(unsigned span) {
        const int roll = Pick(0, 39);
        if (roll == 0) {
            next_ -= std::min(next_, static_cast<unsigned>(Pick(1, 40))); // a gap
        } else if (roll == 1) {
            next_ = std::min(span, next_ + static_cast<unsigned>(Pick(1, 40))); // a step back
        }
        // Mostly one length, as such files are.
        const int n = Pick(0, 9) == 0 ? Pick(0, 32) : 16;
        if (next_ < static_cast<unsigned>(n)) {
            next_ = span;
        }
        next_ -= static_cast<unsigned>(n);
        std::string d;
        for (int i = 0; i < n; ++i) {
            d += HexDigits(static_cast<unsigned>(Pick(0, 255)), 2);
        }
        return {next_, d};
    }

    std::string Data() {
        std::string d;
        const int n = Pick(0, 3) == 0 ? Pick(0, 255) : Pick(1, 32);
        for (int i = 0; i < n; ++i) {
            d += HexDigits(static_cast<unsigned>(Pick(0, 255)), 2);
        }
        return d;
    }
    // Few distinct places, so that records overlap often.
    unsigned Address(unsigned span) {
        if (ordered_) {
            next_ += 256;
            return next_;
        }
        return static_cast<unsigned>(Pick(0, 63)) * (span / 64);
    }

    std::string HexLine() {
        switch (ordered_ ? Pick(2, 19) : Pick(0, 19)) {
        case 0:
            return IntelHexLine(4, 0, HexDigits(static_cast<unsigned>(Pick(0, 9)), 4));
        case 1:
            return IntelHexLine(2, 0, HexDigits(static_cast<unsigned>(Pick(0, 0x9FFF)), 4));
        case 2:
            return IntelHexLine(Pick(1, 5) | 1, 0, Pick(0, 1) ? "" : "00001234");
        default:
            if (contiguous_) {
                const auto [at, data] = Following(0x10000);
                return IntelHexLine(0, at, data);
            }
            return IntelHexLine(0, Address(0x10000) + static_cast<unsigned>(Pick(0, 255)), Data());
        }
    }

    // An S-record of another type with the address bytes of Sn: the type is
    // outside the checksum.
    static std::string Retyped(char type, int n, unsigned address, std::string_view data) {
        std::string line = SRecordLine(n, address, data);
        line[1] = type;
        return line;
    }

    std::string SLine() {
        switch (Pick(0, 19)) {
        case 0:
            return Retyped('0', 1, 0, "48445221");
        case 1:
            return Pick(0, 1) == 0 ? Retyped('5', 1, static_cast<unsigned>(Pick(0, 999)), "")
                                   : Retyped('6', 2, static_cast<unsigned>(Pick(0, 999)), "");
        case 2: {
            const int kind = Pick(1, 3); // S9, S8, S7: 2, 3, 4 address bytes
            return Retyped(static_cast<char>('0' + 10 - kind), kind, 0, "");
        }
        default: {
            const int kind = Pick(1, 3);
            const unsigned span = kind == 1 ? 0x10000U : 0xA0000U;
            if (contiguous_) {
                const auto [at, data] = Following(0x10000);
                return SRecordLine(kind, at, data);
            }
            return SRecordLine(
                kind, Address(span) + (ordered_ ? 0U : static_cast<unsigned>(Pick(0, 255))),
                Data());
        }
        }
    }

    std::string LineEnd() {
        switch (Pick(0, 2)) {
        case 0:
            return "\r\n";
        case 1:
            return "\n";
        default:
            return "\r";
        }
    }

    void Damage(std::string& line, bool hex) {
        const auto at = [&] {
            return static_cast<std::size_t>(Pick(0, static_cast<int>(line.size()) - 1));
        };
        switch (Pick(0, 7)) {
        case 0: // a character that is no hex digit
            line[std::max<std::size_t>(at(), 1)] = 'G';
            break;
        case 1: { // a checksum off by one
            char& c = line.back();
            c = c == '0' ? '1' : '0';
            break;
        }
        case 2:
            line.resize(at());
            break;
        case 3:
            line.clear();
            break;
        case 4:
            line = "\x1A" + line; // the end of the text
            break;
        case 5:
            line += std::string(static_cast<std::size_t>(Pick(600, 3000)), '0');
            break;
        case 6:
            line[0] = hex ? 'S' : ':';
            break;
        default:
            if (!hex) {
                line[1] = '4'; // no such S-record type
            } else {
                line.insert(at(), "00");
            }
            break;
        }
    }

    std::mt19937 rng_;
    bool ordered_ = false;
    bool contiguous_ = false;
    bool descending_ = false;
    bool interleaved_ = false;
    unsigned next_ = 0;
    unsigned other_ = 0; // the other run's next address, interleaved
};

TEST(ParallelLoad, RandomFilesLoadAsSerially) {
    TempDir dir;
    RandomText random(15);
    std::string earlier;
    constexpr Order kOrders[] = {Order::Scattered,  Order::Ascending,  Order::Contiguous,
                                 Order::Contiguous, Order::Descending, Order::Interleaved};
    for (int i = 0; i < 360; ++i) {
        const bool hex = i % 2 == 0;
        const bool damaged = i % 3 != 0;
        const Order order = kOrders[(i / 2) % 6];
        const std::string name = "random" + std::to_string(i) + (hex ? ".hex" : ".s");
        const std::string path = dir.write(name, random.Make(hex, damaged, order));
        const std::int64_t first = random.Pick(0, 3) == 0 ? random.Pick(0, 0x40000) : 0;
        const std::int64_t last = random.Pick(0, 3) == 0 ? random.Pick(0x40000, 0x7FFFF) : 0x7FFFF;
        const std::int64_t offset = random.Pick(0, 2) == 0 ? random.Pick(-0x20000, 0x20000) : 0;
        // Written ranges kept or not (then disjoint chunks are placed at
        // once), over an earlier file or not.
        LoadSetup setup;
        setup.tracking = i % 5 != 0;
        if (i % 3 == 1 && !earlier.empty()) {
            setup.before = earlier;
        }
        ExpectSameAsSerial(path, name, {first, last, offset}, setup);
        if (hex && !damaged) {
            earlier = path;
        }
        if (HasFailure()) {
            return;
        }
    }
}

// Each kind of end of text and line end, across a cut: a CR at the end of a
// batch whose LF comes in the next, a line longer than a whole batch.
TEST(ParallelLoad, LineEndsAndLongLinesAcrossBatches) {
    TempDir dir;
    const std::string record = IntelHexLine(0, 0x100, "00112233445566778899AABBCCDDEEFF");
    std::string crlf;
    std::string cr;
    for (int i = 0; i < 400; ++i) {
        crlf += record + "\r\n";
        cr += record + "\r";
    }
    const std::string longLine = crlf + std::string(9000, 'A') + "\n" + record + "\n";
    // Records that follow on one another (placed a batch at once) before it.
    std::string ascending;
    for (unsigned i = 0; i < 400; ++i) {
        ascending += IntelHexLine(0, 0x1000 + 16 * i, "00112233445566778899AABBCCDDEEFF") + "\n";
    }
    const std::string longAfterRuns = ascending + std::string(9000, 'A') + "\n" + record + "\n";
    const std::string tail = crlf + IntelHexLine(0, 0x200, "01") + "\r\n\x1A" + "garbage\r\n";
    for (const auto& [name, text] : std::initializer_list<std::pair<std::string, std::string>>{
             {"crlf.hex", crlf},
             {"cr.hex", cr},
             {"long.hex", longLine},
             {"long-after-runs.hex", longAfterRuns},
             {"tail.hex", tail}}) {
        ExpectSameAsSerial(dir.write(name, text), name, {0, 0x7FFFF, 0});
    }
}

// The buffers are kept from one load to the next and grow as the tuning asks.
// More chunks of a shorter length, then a length between that and the longest
// before: every buffer must hold the longest length it was promised. (A
// buffer too short shows under the address sanitizer.)
TEST(ParallelLoad, KeptBuffersHoldEveryLaterChunk) {
    TempDir dir;
    std::string text;
    for (unsigned i = 0; i < 3000; ++i) {
        text += IntelHexLine(0, 16 * i % 0x10000, "00112233445566778899AABBCCDDEEFF") + "\n";
    }
    const std::string path = dir.write("kept.hex", text);
    ExpectSameAsSerial(path, "kept.hex", {0, 0x7FFFF, 0}, {},
                       {{1 << 16, 1000}, {2048, 97}, {700, 17}, {1 << 16, 400}, {1 << 16, 500}});
}

TEST(ParallelLoad, CorpusLoadsAsSerially) {
    if (SharedDir().empty()) {
        GTEST_SKIP() << "../shared/corpus is not beside this checkout";
    }
    for (const auto& entry : std::filesystem::directory_iterator(SharedDir() / "corpus")) {
        const std::string name = entry.path().filename().string();
        if (name == "README.md" || name == "SHA256SUMS") {
            continue;
        }
        const std::string path = entry.path().string();
        ExpectSameAsSerial(path, name, {0, 0x7FFFF, 0});
        ExpectSameAsSerial(path, name, {0, 0xFFFFFFFF, 0}, {0, 0xFFFFF, {}, false});
        ExpectSameAsSerial(path, name, {0x80000000, 0x8FFFFFFF, -0x7FF00000},
                           {0x00100000, 0x001FFFFF, {}, true});
    }
}

} // namespace
} // namespace quillon::test
