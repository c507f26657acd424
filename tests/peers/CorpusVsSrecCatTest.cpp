// Every file of the shared corpus loads here to the bytes srec_cat reads from
// it, over every stretch of its data, or fails with the message its defect
// deserves. New files dropped into the corpus are checked as well.
#include "base/AddressText.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "peers/PeerTools.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Files that do not simply load as the format their name suggests.
struct Verdict {
    const char* file;
    std::string_view peerFormat;
    std::optional<MessageKind> failure; // at failureLine
    std::int64_t failureLine;
    bool peerRefusesItToo;
};

const Verdict kVerdicts[] = {
    // Its first line is blank: no record, so a Format Error. srec_cat skips
    // blank lines; here a line that is no record always ends the load.
    {"bincopy_in_blank_lines.hex", kSrecIntel, MessageKind::FormatError, 1, false},
    {"bincopy_bad_crc.s19", kSrecMotorola, MessageKind::SumError, 1, true},
    // Its first byte is LF: by the content rule it is binary, here and for srec_cat.
    {"bincopy_in_blank_lines.s19", kSrecBinary, std::nullopt, 0, false},
};

const Verdict* VerdictFor(const std::string& name) {
    for (const Verdict& v : kVerdicts) {
        if (name == v.file) {
            return &v;
        }
    }
    return nullptr;
}

std::string_view PeerFormatFor(const std::string& name) {
    if (const Verdict* v = VerdictFor(name)) {
        return v->peerFormat;
    }
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == ".hex" ? kSrecIntel : kSrecMotorola;
}

// Stretches of data close enough together to share one image, at most
// kMaxWindow bytes each: a file may use both ends of the 32-bit space.
constexpr std::int64_t kMaxWindow = std::int64_t{64} << 20;

std::vector<DataRange> Windows(const std::vector<DataRange>& ranges) {
    std::vector<DataRange> windows;
    for (const DataRange& r : ranges) {
        if (!windows.empty() && r.last - windows.back().first < kMaxWindow) {
            windows.back().last = std::max(windows.back().last, r.last);
        } else {
            windows.push_back(r);
        }
    }
    return windows;
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    const std::filesystem::path dir = SharedDir();
    if (dir.empty()) {
        return names;
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir / "corpus")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "README.md" && name != "SHA256SUMS") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CorpusVsSrecCat, EveryFileLoadsAsSrecCatReadsItOrFailsAsItDeserves) {
    if (SharedDir().empty()) {
        GTEST_SKIP() << "../shared/corpus is not beside this checkout";
    }
    QUILLON_REQUIRE_SRECORD();
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = (SharedDir() / "corpus" / name).string();
        const std::string_view format = PeerFormatFor(name);
        const Verdict* verdict = VerdictFor(name);
        std::string error;
        const std::vector<DataRange> ranges = SrecInfoRanges(path, format, error);
        if (verdict != nullptr && verdict->failure) {
            EXPECT_EQ(ranges.empty(), verdict->peerRefusesItToo) << error;
            SharedState state;
            ASSERT_TRUE(CreateImage(state.Buffer, 0, 0xFFFFFF));
            state.LoadFilePath = path;
            RecordingSink sink;
            LoadObjectFile(state, sink, 0, 0xFFFFFF, name);
            ASSERT_EQ(sink.messages.size(), 1U);
            EXPECT_EQ(sink.messages[0].kind, *verdict->failure)
                << DescribeMessage(sink.messages[0]);
            EXPECT_EQ(sink.messages[0].line, verdict->failureLine);
            EXPECT_EQ(state.ErrorFlag, kErrorSet);
            continue;
        }
        ASSERT_FALSE(ranges.empty()) << error;
        for (const DataRange& w : Windows(ranges)) {
            SCOPED_TRACE("window " + AddressToHex(w.first) + "-" + AddressToHex(w.last));
            SharedState state;
            ASSERT_TRUE(CreateImage(state.Buffer, w.first, w.last));
            state.LoadFilePath = path;
            RecordingSink sink;
            LoadObjectFile(state, sink, w.first, w.last, name);
            EXPECT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());
            const auto expected = SrecCatWindow(path, format, w.first, w.last, error);
            ASSERT_TRUE(expected) << error;
            const std::string loaded = ImageBytes(state.Buffer, w.first, w.last);
            EXPECT_TRUE(loaded == *expected) << FirstDifference(loaded, *expected, w.first);
        }
    }
}

} // namespace
} // namespace quillon::test
