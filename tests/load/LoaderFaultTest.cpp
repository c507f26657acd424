#include "load/ObjectFileLoader.h"
#include "support/ForkedChild.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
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
// opened, not of what the name points to a moment later); a FIFO in place of
// the file must not leave it waiting for a writer. In a child, so that a
// hang ends with the test's timeout instead of blocking the suite.
TEST_F(LoaderFixture, AFifoInPlaceOfTheFileLoadsNothingAndDoesNotWait) {
    state.LoadFilePath = dir.file("prog.s19");
    ASSERT_EQ(mkfifo(state.LoadFilePath.c_str(), 0600), 0);
    const ChildReport child = RunInChild([&] {
        LoadPath("prog.s19");
        return Outcome(sink, state);
    });
    ASSERT_EQ(child.end, ChildReport::End::Returned);
    EXPECT_EQ(child.text, "0 messages | flag 0 | image untouched");
}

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
