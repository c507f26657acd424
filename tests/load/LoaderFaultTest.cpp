#include "base/AddressText.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "support/ForkedChild.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"
#include "support/TuningGuard.h"

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

using Runs = std::vector<std::pair<std::int64_t, std::int64_t>>;

// "text | file | detail | flag F | image untouched" for the one message of a
// load, so that a child can hand it back.
std::string Outcome(const RecordingSink& sink, const SharedState& state) {
    std::string out;
    if (sink.messages.size() == 1) {
        const Message& m = sink.messages.front();
        out = m.text + " | " + m.file + " | " + m.detail;
    } else {
        out = std::to_string(sink.messages.size()) + " messages";
    }
    bool untouched = true;
    for (std::int64_t a = state.Buffer.First; a <= state.Buffer.Last && untouched; ++a) {
        untouched = *state.Buffer.At(a) == kBlankByte;
    }
    return out + " | flag " + std::to_string(state.ErrorFlag) +
           (untouched ? " | image untouched" : " | image changed");
}

// --- Files that went away or changed between the listing and the load ------

struct GoneCase {
    const char* name;
    const char* reason;
    // Turns the listed file at path into what the load finds.
    void (*spoil)(const std::string& path);
    bool unprivileged = false;
};

class LoadOfAFileThatChanged : public LoaderFixture,
                               public testing::WithParamInterface<GoneCase> {};

TEST_P(LoadOfAFileThatChanged, ReportsItAndLeavesTheImage) {
    const GoneCase& c = GetParam();
    state.LoadFilePath = dir.write("prog.hex", IntelHexLine(0, 0x10, "0102") + "\r\n");
    c.spoil(state.LoadFilePath);
    if (c.unprivileged) {
        fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    }
    const ChildReport child = RunInChild(
        [&] {
            LoadPath("prog.hex");
            return Outcome(sink, state);
        },
        c.unprivileged);
    if (child.end == ChildReport::End::CannotDropPrivileges) {
        GTEST_SKIP() << "cannot become an unprivileged user to see an unreadable file";
    }
    ASSERT_EQ(child.end, ChildReport::End::Returned);
    EXPECT_EQ(child.text, "File Read Error! | " + state.LoadFilePath + " | " + c.reason +
                              " | flag -1 | image untouched");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadOfAFileThatChanged,
                         testing::Values(GoneCase{"deleted", "No such file or directory",
                                                  [](const std::string& p) { fs::remove(p); }},
                                         GoneCase{"made_unreadable", "Permission denied",
                                                  [](const std::string& p) {
                                                      fs::permissions(p, fs::perms::none,
                                                                      fs::perm_options::replace);
                                                  },
                                                  true},
                                         GoneCase{"replaced_by_a_directory", "Is a directory",
                                                  [](const std::string& p) {
                                                      fs::remove(p);
                                                      fs::create_directory(p);
                                                  }}),
                         RowName());

// The loader opens the file before it asks for its size (the size of what it
// opened, not of what the name points to a moment later). A FIFO, a device
// or anything else that is not a regular file has no size to read up to: it
// is refused, and a FIFO without a writer must not leave the load waiting. In
// a child, so that a hang ends with the test's timeout instead of blocking
// the suite.
struct NotRegularCase {
    const char* name;
    const char* reason;
    // Where the load finds it, given the test's directory.
    std::string (*make)(const TempDir& dir);
};

class LoadOfAFileThatIsNotRegular : public LoaderFixture,
                                    public testing::WithParamInterface<NotRegularCase> {};

TEST_P(LoadOfAFileThatIsNotRegular, IsRefusedWithItsKind) {
    const NotRegularCase& c = GetParam();
    state.LoadFilePath = c.make(dir);
    ASSERT_FALSE(state.LoadFilePath.empty());
    const ChildReport child = RunInChild([&] {
        LoadPath("prog.s19");
        return Outcome(sink, state);
    });
    ASSERT_EQ(child.end, ChildReport::End::Returned);
    EXPECT_EQ(child.text, "File Read Error! | " + state.LoadFilePath + " | " + c.reason +
                              " | flag -1 | image untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadOfAFileThatIsNotRegular,
    testing::Values(NotRegularCase{"fifo", "a FIFO, not a regular file",
                                   [](const TempDir& d) {
                                       const std::string path = d.file("prog.s19");
                                       return mkfifo(path.c_str(), 0600) == 0 ? path
                                                                              : std::string();
                                   }},
                    NotRegularCase{"character_device", "a character device, not a regular file",
                                   [](const TempDir&) { return std::string("/dev/zero"); }}),
    RowName());

// --- Files that change while they are read ---------------------------------

enum class Change { CutShort, Grown };
enum class Path { Serial, Parallel, Binary };

struct ChangeCase {
    const char* name;
    Change change;
    Path path;
};

// 16 data bytes a record from address 0 on, lines records in all.
std::string AscendingText(int lines, unsigned from = 0) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += IntelHexLine(0, (from + 16 * static_cast<unsigned>(i)) % 0x10000,
                             "00112233445566778899AABBCCDDEEFF") +
                "\r\n";
    }
    return text;
}

class LoadOfAFileThatChangesWhileRead : public testing::TestWithParam<ChangeCase> {};

// Another program cuts the file short or appends to it once the load has
// begun placing bytes. Text up to the new end would be a file of its own
// that loads cleanly: the load must say the file changed instead of
// reporting success with part of it, as a binary file does. A load that was
// over before the change (the machine was quick) is repeated; one of them
// must see it.
TEST_P(LoadOfAFileThatChangesWhileRead, FailsSayingTheFileChanged) {
    const ChangeCase& c = GetParam();
    const TuningGuard guard;
    ParallelTextSettings() = c.path == Path::Parallel
                                 ? ParallelTextTuning{0, 256 << 10, 16 << 10, 1}
                                 : ParallelTextTuning{std::numeric_limits<std::int64_t>::max()};
    const std::string name = c.path == Path::Binary ? "prog.bin" : "prog.hex";
    constexpr int kLines = 4096; // 64 KiB of data a turn of the 16-bit address
    constexpr int kAttempts = 40;
    // A binary file is read at one go, far faster than text is decoded: it
    // is made longer so that the change can come while it is read.
    const int turns = c.path == Path::Binary ? 4 * 48 : 48;
    std::string text;
    for (int i = 0; i < turns; ++i) {
        text += AscendingText(kLines);
    }
    int attempt = 0;
    for (; attempt < kAttempts; ++attempt) {
        TempDir dir;
        const std::string path = dir.write(name, text);
        SharedState state;
        ASSERT_TRUE(CreateImage(state.Buffer, 0, static_cast<std::int64_t>(text.size()) - 1));
        state.LoadFilePath = path;
        RecordingSink sink{&state};
        // Ready before the load, so that the change itself is quick.
        const std::string more = AscendingText(1, 8);
        const int appender = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(appender, 0);
        std::atomic<bool> loadOver{false};
        std::thread other([&] {
            // The first byte changes once the load places bytes: it has the
            // file open and its size, and reads on.
            while (__atomic_load_n(state.Buffer.Bytes.data(), __ATOMIC_RELAXED) == kBlankByte) {
                if (loadOver) {
                    return;
                }
            }
            if (c.change == Change::CutShort) {
                ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0);
            } else {
                ASSERT_EQ(write(appender, more.data(), more.size()),
                          static_cast<ssize_t>(more.size()));
            }
        });
        LoadObjectFile(state, sink, 0, state.Buffer.Last, name);
        loadOver = true;
        other.join();
        close(appender);
        if (sink.empty()) {
            continue; // the change came too late for the load to see it
        }
        ASSERT_EQ(sink.messages.size(), 1U);
        EXPECT_EQ(sink.only().text, "File Read Error!");
        EXPECT_EQ(sink.only().detail, "the file changed while it was read");
        EXPECT_EQ(state.ErrorFlag, kErrorSet);
        break;
    }
    EXPECT_LT(attempt, kAttempts) << "no load saw the file change";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadOfAFileThatChangesWhileRead,
    testing::Values(ChangeCase{"hex_cut_short", Change::CutShort, Path::Serial},
                    ChangeCase{"hex_grown", Change::Grown, Path::Serial},
                    ChangeCase{"parallel_hex_cut_short", Change::CutShort, Path::Parallel},
                    ChangeCase{"parallel_hex_grown", Change::Grown, Path::Parallel},
                    ChangeCase{"binary_cut_short", Change::CutShort, Path::Binary},
                    ChangeCase{"binary_grown", Change::Grown, Path::Binary}),
    RowName());

// --- Out of memory -----------------------------------------------------------

struct MemoryCase {
    const char* name;
    bool parallel;
};

class LoadWithoutMemory : public LoaderFixture, public testing::WithParamInterface<MemoryCase> {};

// A file of a million one-byte records two bytes apart: a million written
// ranges, more than the 8 MiB of address space the load is given. The load
// ends with "Out of Memory" and keeps what it placed; the process goes on,
// its image usable. In a child, so that the limit dies with it; the pool
// starts under the limit too, with the threads it can have.
TEST_P(LoadWithoutMemory, EndsTheLoadAndKeepsWhatItPlaced) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' allocator cannot run under an address space limit";
    }
    std::string text;
    for (unsigned i = 0; i < 1000000; ++i) {
        if (i % 0x8000 == 0) {
            text += IntelHexLine(4, 0, HexDigits(i / 0x8000, 4)) + "\n";
        }
        text += IntelHexLine(0, 2 * i % 0x10000, "5A") + "\n";
    }
    state.LoadFilePath = dir.write("many.hex", text);
    text = std::string();
    const TuningGuard guard;
    ParallelTextSettings() = GetParam().parallel
                                 ? ParallelTextTuning{0, 256 << 10, 16 << 10, 1}
                                 : ParallelTextTuning{std::numeric_limits<std::int64_t>::max()};
    const ChildReport child = RunInChild([&] {
        SharedState s;
        if (!CreateImage(s.Buffer, 0, 0x1FFFFF)) {
            return std::string("no image");
        }
        s.LoadFilePath = state.LoadFilePath;
        RecordingSink childSink{&s};
        const rlimit limit{AddressSpaceBytes() + (rlim_t{8} << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            return std::string("cannot limit the address space");
        }
        LoadObjectFile(s, childSink, 0, 0x1FFFFF, "many.hex");
        const std::string out = Outcome(childSink, s);
        // The image still takes a load.
        s.ErrorFlag = kErrorNone;
        s.Written.SetTracking(false);
        LoadObjectFile(s, childSink, 0, 0x1FFFFF, "many.hex");
        return out + (s.Failed() ? " | then failed" : " | then loaded");
    });
    ASSERT_EQ(child.end, ChildReport::End::Returned) << "signal " << child.signal;
    EXPECT_EQ(child.text, "Out of Memory | " + state.LoadFilePath +
                              " | what was loaded before it stays in the image | flag -1 | image "
                              "changed | then loaded");
}

INSTANTIATE_TEST_SUITE_P(Paths, LoadWithoutMemory,
                         testing::Values(MemoryCase{"serial", false}, MemoryCase{"parallel", true}),
                         RowName());

// --- Hostile contents ------------------------------------------------------

// Writes count bytes of fill after head, in chunks: the test itself must not
// hold a 100 MiB file in memory.
std::string WriteLargeFile(const TempDir& dir, const std::string& name, const std::string& head,
                           char fill, std::int64_t count) {
    std::string path = dir.file(name);
    std::ofstream out(path, std::ios::binary);
    out << head;
    const std::string chunk(1 << 20, fill);
    for (std::int64_t left = count - static_cast<std::int64_t>(head.size()); left > 0;) {
        const auto n = std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size()));
        out.write(chunk.data(), n);
        left -= n;
    }
    return path;
}

struct ContentCase {
    const char* name;
    const char* fileName;
    std::string head;
    char fill;
    // The message, or none; without one, the file is binary and fills the window.
    std::optional<MessageKind> kind;
};

constexpr std::int64_t kHundredMiB = std::int64_t{100} << 20;
constexpr std::int64_t kImageBytes = std::int64_t{4} << 20;

class LoadOfAHugeLine : public LoaderFixture, public testing::WithParamInterface<ContentCase> {};

// A reader that kept the line to find its end would hold all 100 MiB; the
// load runs in a child whose peak memory is measured.
TEST_P(LoadOfAHugeLine, EndsWithMemoryNearTheImageSize) {
    const ContentCase& c = GetParam();
    state.LoadFilePath = WriteLargeFile(dir, c.fileName, c.head, c.fill, kHundredMiB);
    const ChildReport child = RunInChild([&] {
        SharedState s;
        if (!CreateImage(s.Buffer, 0, kImageBytes - 1)) {
            return std::string("no image");
        }
        s.LoadFilePath = state.LoadFilePath;
        RecordingSink childSink{&s};
        LoadObjectFile(s, childSink, 0, kImageBytes - 1, c.fileName);
        std::string out = childSink.messages.empty() ? "none" : childSink.messages.front().text;
        // Binary: the window holds the file's first bytes.
        out += " " + std::to_string(*s.Buffer.At(kImageBytes - 1));
        return out;
    });
    ASSERT_EQ(child.end, ChildReport::End::Returned);
    const std::string expected = c.kind
                                     ? std::string(MessageText(*c.kind)) + " 255"
                                     : "none " + std::to_string(static_cast<unsigned char>(c.fill));
    EXPECT_EQ(child.text, expected);
    ASSERT_GE(child.peakGrowthKiB, 0) << "no memory figures from /proc";
    RecordProperty("peak_growth_kib", std::to_string(child.peakGrowthKiB));
    if (kSanitized) {
        // Its shadow memory and redzones grow with every buffer.
        GTEST_SKIP() << "the sanitizers' shadow memory hides what the program uses";
    }
    EXPECT_LT(child.peakGrowthKiB, (kImageBytes + (std::int64_t{16} << 20)) / 1024)
        << "peak memory grew by " << child.peakGrowthKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    NoLineEnd, LoadOfAHugeLine,
    testing::Values(ContentCase{"hex_by_extension", "big.hex", ":", '0', MessageKind::FormatError},
                    ContentCase{"srecord_by_extension", "big.s", "S1", '0',
                                MessageKind::FormatError},
                    // No line end within one record: binary, whatever it starts with.
                    ContentCase{"srecord_look_by_content", "big.s19", "S1", '0', std::nullopt},
                    ContentCase{"hex_look_by_content", "big", ":", '0', std::nullopt}),
    RowName());

class LoadOfNulBytes : public LoaderFixture, public testing::WithParamInterface<ContentCase> {};

TEST_P(LoadOfNulBytes, IsAFormatErrorOrBinary) {
    const ContentCase& c = GetParam();
    Load(c.fileName, std::string(1 << 20, '\0'));
    if (c.kind) {
        EXPECT_EQ(sink.only().kind, *c.kind);
        EXPECT_EQ(sink.only().line, 1);
        EXPECT_EQ(state.ErrorFlag, kErrorSet);
        EXPECT_TRUE(WrittenRuns().empty());
    } else {
        EXPECT_TRUE(sink.empty());
        EXPECT_EQ(state.ErrorFlag, kErrorNone);
        EXPECT_EQ(WrittenRuns(), (Runs{{0, 0x7FFFF}}));
        EXPECT_EQ(Hex(0x7FFFF, 1), "00");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadOfNulBytes,
    testing::Values(ContentCase{"hex", "nul.hex", "", '\0', MessageKind::FormatError},
                    ContentCase{"srecord", "nul.s", "", '\0', MessageKind::FormatError},
                    ContentCase{"by_content", "nul.s19", "", '\0', std::nullopt},
                    ContentCase{"binary", "nul.bin", "", '\0', std::nullopt}),
    RowName());

// --- Addresses that miss the image -----------------------------------------

struct OutsideCase {
    const char* name;
    std::string base; // the extended address record
    unsigned address;
    std::int64_t offset;
    Runs written;
};

// The image 00010000-0008FFFF, loaded through the whole of it: what falls
// outside is skipped without a message, a record across an end is cut there.
class LoadBeyondTheImage : public LoaderFixture, public testing::WithParamInterface<OutsideCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(CreateImage(state.Buffer, 0x10000, 0x8FFFF)); }
};

TEST_P(LoadBeyondTheImage, SkipsWhatMissesAndCutsWhatStraddles) {
    const OutsideCase& c = GetParam();
    Load("prog.hex",
         c.base + "\r\n" + IntelHexLine(0, c.address, "000102030405060708090A0B0C0D0E0F") + "\r\n",
         0x10000, 0x8FFFF, c.offset);
    EXPECT_TRUE(sink.empty());
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    EXPECT_EQ(WrittenRuns(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadBeyondTheImage,
    testing::Values(
        OutsideCase{"below", ":020000040000FA", 0x0000, 0, {}},
        OutsideCase{"below_by_offset", ":020000040001F9", 0x0000, -0x11, {}},
        OutsideCase{"beyond", ":020000040009F1", 0x0000, 0, {}},
        OutsideCase{"beyond_32_bits_by_offset", ":02000004FFFFFC", 0xFFF8, 0x100, {}},
        OutsideCase{"segment_base_beyond", ":02000002F0000C", 0xFFF0, 0x8000, {}},
        OutsideCase{"across_the_first_address", ":020000040000FA", 0xFFF8, 0, {{0x10000, 0x10007}}},
        OutsideCase{"across_the_last_address", ":020000040008F2", 0xFFF8, 0, {{0x8FFF8, 0x8FFFF}}},
        OutsideCase{"pulled_back_in_by_a_negative_offset",
                    ":02000004FFFFFC",
                    0x0000,
                    -std::int64_t{0xFFF90000},
                    {{0x60000, 0x6000F}}}),
    RowName());

} // namespace
} // namespace quillon::test
