#include "save/Writers.h"
#include "support/ForkedChild.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/TestImage.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

using WriteFunction = void (*)(SharedState&, MessageSink&, const std::string&);

void WriteSum16(SharedState& state, MessageSink& sink, const std::string& path) {
    WriteSumFile(state, sink, path, SumMethod::Sum16_16);
}

struct WriterRow {
    const char* name;
    WriteFunction write;
    // Where a file size limit stops the write: halfway through what the
    // writer has to write for a 64 MiB range.
    rlim_t sizeLimit;
};

// What every failed write must leave: one message naming the file with the
// system's reason, ErrorFlag set, the old file byte for byte and no
// temporary file beside it.
class WriterFault : public testing::TestWithParam<WriterRow> {
  protected:
    void SetUp() override {
        state.Buffer = test::MakeImage(0, 64 * kMiB - 1);
        state.SaveFirstAddr = 0;
        state.SaveLastAddr = 64 * kMiB - 1;
        state.SaveRecordLength = 0x10;
    }

    static std::string Outcome(const test::RecordingSink& sink, const SharedState& state) {
        if (sink.messages.size() != 1) {
            return std::to_string(sink.messages.size()) + " messages";
        }
        const Message& m = sink.messages.front();
        return m.text + " | " + m.file + " | " + m.detail + " | flag " +
               std::to_string(state.ErrorFlag);
    }

    // Saves to path as an unprivileged user, who must be refused with
    // "Permission denied" and leave the old file alone and nothing else in
    // its directory. False when no such user can be had (the caller skips).
    bool ExpectRefusedAsNobody(const std::string& path) {
        const test::ChildReport child = test::RunInChild(
            [&] {
                GetParam().write(state, sink, path);
                return Outcome(sink, state);
            },
            true);
        if (child.end == test::ChildReport::End::CannotDropPrivileges) {
            return false;
        }
        EXPECT_EQ(child.end, test::ChildReport::End::Returned);
        EXPECT_EQ(child.text, "File Write Error! | " + path + " | Permission denied | flag -1");
        EXPECT_EQ(test::ReadFileBytes(path), old);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) {
            left.push_back(e.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{fs::path(path).filename().string()});
        return true;
    }

    const std::string old = std::string(1000, 'o') + "\r\n";
    test::TempDir dir;
    SharedState state;
    test::RecordingSink sink{&state};
};

TEST_P(WriterFault, FileSizeLimitInTheMiddleOfA64MiBSave) {
    const std::string path = dir.write("out.x", old);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignored, the signal leaves write() to fail with EFBIG, as the program
    // itself has it.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = GetParam().sizeLimit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    GetParam().write(state, sink, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(Outcome(sink, state), "File Write Error! | " + path + " | File too large | flag -1");
    EXPECT_EQ(test::ReadFileBytes(path), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

TEST_P(WriterFault, ReadOnlyDirectory) {
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    const std::string path = dir.write("ro/out.x", old);
    // Open to the unprivileged child on the way down; no one may write in ro.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec,
                    fs::perm_options::replace);
    fs::permissions(ro,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    state.SaveLastAddr = kMiB - 1; // no need for all 64 MiB here
    if (!ExpectRefusedAsNobody(path)) {
        GTEST_SKIP() << "cannot become an unprivileged user to see a read-only directory";
    }
}

// A read-only file in a directory everyone may write: the directory would
// let the rename replace it, but the user protected the file.
TEST_P(WriterFault, ReadOnlyExistingTarget) {
    const fs::path open = dir.path() / "open";
    fs::create_directory(open);
    const std::string path = dir.write("open/ro.x", old);
    fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    state.SaveLastAddr = kMiB - 1;
    if (!ExpectRefusedAsNobody(path)) {
        GTEST_SKIP() << "cannot become an unprivileged user to see a read-only file";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFault,
                         testing::Values(WriterRow{"hex", WriteHexFile, 16 * kMiB},
                                         WriterRow{"srecord", WriteSRecordFile, 16 * kMiB},
                                         WriterRow{"binary", WriteBinFile, 32 * kMiB},
                                         // its whole file is 54 bytes
                                         WriterRow{"sum_file", WriteSum16, 27}),
                         test::RowName());

} // namespace
} // namespace quillon
