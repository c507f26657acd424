#include "save/SafeFile.h"

#include "save/InterruptCleanup.h"
#include "save/RenameNoReplace.h"
#include "save/WriterFixture.h"
#include "save/Writers.h"
#include "support/ForkedChild.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;

using WriteFunction = std::function<void(SharedState&, MessageSink&, const std::string&)>;

struct WriterCase {
    const char* name;
    WriteFunction write;
};
void PrintTo(const WriterCase& row, std::ostream* os) {
    *os << row.name;
}

// Every writer goes through SafeFile; each failure must look the same from
// all four: one WriteError naming the file, ErrorFlag set, the old file as it
// was and nothing else left in the directory.
class WriterFailureTest : public testing::TestWithParam<WriterCase>, protected test::WriterFixture {
  protected:
    void SetUp() override {
        SetImage(0x0000, 0xFFFF);
        SetRange(0x0000, 0xFFFF);
    }
    void Write(const std::string& path) { GetParam().write(state, sink, path); }
    void ExpectWriteError(const std::string& path, const std::string& reason) {
        ASSERT_EQ(sink.messages.size(), 1U);
        EXPECT_EQ(sink.only().kind, MessageKind::WriteError);
        EXPECT_EQ(sink.only().text, "File Write Error!");
        EXPECT_EQ(sink.only().file, path);
        EXPECT_EQ(sink.only().detail, reason);
        EXPECT_EQ(state.ErrorFlag, kErrorSet);
    }
};

TEST_P(WriterFailureTest, MissingDirectory) {
    const std::string path = dir.file("absent/out.x");
    Write(path);
    ExpectWriteError(path, "No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}

TEST_P(WriterFailureTest, TargetIsADirectory) {
    const std::string path = dir.file("out.x");
    fs::create_directory(path);
    dir.write("out.x/inside", "kept");
    Write(path);
    ExpectWriteError(path, "Is a directory");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
    EXPECT_EQ(test::ReadFileBytes(dir.file("out.x/inside")), "kept");
}

// A full disk and a file size limit fail the same write() calls; the limit
// can be had without root. SIGXFSZ is ignored so that write() reports EFBIG.
TEST_P(WriterFailureTest, FileSizeLimitKeepsTheOldFile) {
    const std::string old(100, 'o');
    const std::string path = dir.write("out.x", old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 16; // less than any writer's output, the SUM file's included
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Write(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    ExpectWriteError(path, "File too large");
    EXPECT_EQ(test::ReadFileBytes(path), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

TEST_P(WriterFailureTest, ReplacedFileKeepsItsMode) {
    const std::string path = dir.write("out.x", "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Write(path);
    EXPECT_TRUE(sink.empty());
    EXPECT_NE(test::ReadFileBytes(path), "old");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

TEST_P(WriterFailureTest, NewFileGetsTheUmaskMode) {
    const mode_t mask = umask(022);
    const std::string path = dir.file("out.x");
    Write(path);
    umask(mask);
    EXPECT_TRUE(sink.empty());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644U);
}

// The file behind a link is replaced; the link stays a link.
TEST_P(WriterFailureTest, WritesThroughASymbolicLink) {
    const std::string real = dir.write("real.x", "old");
    const std::string link = dir.file("link.x");
    fs::create_symlink("real.x", link);
    Write(link);
    EXPECT_TRUE(sink.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(test::ReadFileBytes(real), "old");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.x", "real.x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterFailureTest,
    testing::Values(WriterCase{"hex", WriteHexFile}, WriterCase{"srecord", WriteSRecordFile},
                    WriterCase{"binary", WriteBinFile},
                    WriterCase{"sum_file",
                               [](SharedState& s, MessageSink& m, const std::string& p) {
                                   WriteSumFile(s, m, p, SumMethod::Sum8_16);
                               }}),
    test::RowName());

TEST(SafeFileTest, AbandonedFileLeavesTheTargetAlone) {
    test::TempDir dir;
    const std::string path = dir.write("out.x", "old");
    {
        SafeFile file(path);
        ASSERT_TRUE(file.Open());
        file.Write(std::string(3 * SafeFile::kBufferSize, 'n'));
        file.Write("tail");
    }
    EXPECT_EQ(test::ReadFileBytes(path), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

// Small writes, reserved records and one block larger than the buffer must
// come out in order.
TEST(SafeFileTest, KeepsTheOrderOfBufferedAndDirectWrites) {
    test::TempDir dir;
    const std::string path = dir.file("out.x");
    std::string expected;
    {
        SafeFile file(path);
        ASSERT_TRUE(file.Open());
        for (int i = 0; i < 100000; ++i) {
            const std::string piece = std::to_string(i) + ",";
            file.Write(piece);
            expected += piece;
        }
        const std::string big(SafeFile::kBufferSize + 7, 'b');
        file.Write(big);
        expected += big;
        char* room = file.Reserve(3);
        room[0] = 'e';
        room[1] = 'n';
        room[2] = 'd';
        file.Advance(3);
        expected += "end";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(test::ReadFileBytes(path) == expected);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

// Nobody was asked about a name that was free when the save began: a file
// that takes it before the rename (another program's) stays, and the save
// fails instead.
TEST(SafeFileTest, AFileThatAppearsBeforeTheRenameIsKept) {
    test::TempDir dir;
    const std::string path = dir.file("out.x");
    SafeFile file(path);
    ASSERT_TRUE(file.Open());
    file.Write("new");
    dir.write("out.x", "theirs");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.error(), EEXIST);
    EXPECT_EQ(test::ReadFileBytes(path), "theirs");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

struct NoReplaceCase {
    const char* name;
    int (*rename)(const std::string&, const std::string&);
};

// The rename that refuses an existing name, and the link-and-unlink way it
// takes on file systems without RENAME_NOREPLACE.
class NoReplaceTest : public testing::TestWithParam<NoReplaceCase> {
  protected:
    test::TempDir dir;
};

TEST_P(NoReplaceTest, MovesToAFreeNameAndRefusesATakenOne) {
    const std::string from = dir.write(".tmp", "new");
    EXPECT_EQ(GetParam().rename(from, dir.file("free")), 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"free"});
    EXPECT_EQ(test::ReadFileBytes(dir.file("free")), "new");

    dir.write(".tmp", "newer");
    EXPECT_EQ(GetParam().rename(from, dir.file("free")), EEXIST);
    EXPECT_EQ(test::ReadFileBytes(dir.file("free")), "new");
    EXPECT_EQ(test::ReadFileBytes(from), "newer");
}

INSTANTIATE_TEST_SUITE_P(Ways, NoReplaceTest,
                         testing::Values(NoReplaceCase{"rename_noreplace", RenameNoReplace},
                                         NoReplaceCase{"link_and_unlink", LinkNoReplace}),
                         test::RowName());

// A save ended by SIGINT, SIGTERM or SIGHUP removes its temporary file (here
// 3 MiB of it are written), keeps the old file, and the process still ends
// by that signal.
class InterruptTest : public testing::TestWithParam<int> {};

TEST_P(InterruptTest, RemovesTheTemporaryFileAndEndsBySignal) {
    test::TempDir dir;
    const std::string path = dir.write("out.x", "old");
    const test::ChildReport child = test::RunInChild([&] {
        InstallInterruptCleanup();
        SafeFile file(path);
        if (!file.Open()) {
            return std::string("cannot open");
        }
        file.Write(std::string(3 * SafeFile::kBufferSize, 'n'));
        raise(GetParam());
        return std::string("survived");
    });
    EXPECT_EQ(child.end, test::ChildReport::End::Died) << child.text;
    EXPECT_EQ(child.signal, GetParam());
    EXPECT_EQ(test::ReadFileBytes(path), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.x"});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& row) {
                             return std::string(sigabbrev_np(row.param));
                         });

// With the thread pool running (an image of 32 MiB starts it) and a thread
// such as a library starts, a signal sent to the process may be taken by any
// thread that does not hold it back. Saves
// of a few bytes, one after the other, each ended from outside at a random
// moment, must never leave their temporary file: the moments between
// creating a temporary file and registering it, or renaming it and letting
// it go, are the ones a worker thread must not be able to interrupt.
TEST(InterruptCleanupTest, SavesEndedAtRandomMomentsWithThePoolLeaveNoTemporaryFile) {
    constexpr int kRuns = 40;
    constexpr int kSignalsSent[] = {SIGINT, SIGTERM, SIGHUP};
    std::mt19937 random(20261219);
    int leftBehind = 0;
    std::string firstLeft;
    for (int run = 0; run < kRuns; ++run) {
        test::TempDir dir;
        const std::string path = dir.file("out.bin");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            InstallInterruptCleanup();
            SharedState state;
            if (!state.NewImage(0, 0x1FFFFFF)) {
                _exit(2);
            }
            state.SaveFirstAddr = 0;
            state.SaveLastAddr = 0xFF;
            std::thread([] {
                for (;;) {
                    pause();
                }
            }).detach();
            test::RecordingSink sink;
            WriteBinFile(state, sink, path);
            const char byte = 1;
            (void)!write(ready[1], &byte, 1);
            for (;;) {
                WriteBinFile(state, sink, path);
            }
        }
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
        const int signal = kSignalsSent[run % 3];
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started) << "the child could not create its image";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        if (const auto names = dir.names(); names != std::vector<std::string>{"out.bin"}) {
            ++leftBehind;
            firstLeft = names.empty() ? std::string("no file at all") : names.front();
        }
    }
    EXPECT_EQ(leftBehind, 0) << "of " << kRuns << " runs, e.g. " << firstLeft;
}

// Started under nohup, the program keeps ignoring SIGHUP, during a save too.
TEST(InterruptCleanupTest, AnIgnoredSignalStaysIgnored) {
    test::TempDir dir;
    const std::string path = dir.file("out.x");
    const test::ChildReport child = test::RunInChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        InstallInterruptCleanup();
        SafeFile file(path);
        if (!file.Open()) {
            return std::string("cannot open");
        }
        file.Write("new");
        raise(SIGHUP);
        return std::string(file.Commit() ? "committed" : "not committed");
    });
    ASSERT_EQ(child.end, test::ChildReport::End::Returned);
    EXPECT_EQ(child.text, "committed");
    EXPECT_EQ(test::ReadFileBytes(path), "new");
}

} // namespace
} // namespace quillon
