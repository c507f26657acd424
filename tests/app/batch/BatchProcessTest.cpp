// The installed program itself: exit statuses and which stream gets what.
#include "app/batch/BatchCommand.h"
#include "image/SharedState.h"
#include "save/Writers.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace quillon::test {
namespace {

const std::string kProgram = QUILLON_BATCH_PROGRAM;

TEST(BatchProcess, ExitStatusesAndStreams) {
    const ProcessResult ok = RunProcess({kProgram, "--image", "0-F", "--dump", "8"});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "00000008  FFFFFFFFFFFFFFFF\n");
    EXPECT_EQ(ok.err, "");

    const ProcessResult failed =
        RunProcess({kProgram, "--sum", "0-F", "--dump", "80000", "--sum", "0-F"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "00000000-0000000F 8-8SUM F0 8-16SUM 0FF0 16-16SUM FFF8\n");
    EXPECT_EQ(failed.err, "quillon-batch: Dump Address Error! (00080000 is above the image "
                          "00000000-0007FFFF) (step 2, --dump)\n");

    const ProcessResult usage = RunProcess({kProgram});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, "quillon-batch: no step given\nTry 'quillon-batch --help'.\n");

    const ProcessResult help = RunProcess({kProgram, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, batch::UsageText());
}

// A file size limit ends the save with the writer's message and keeps the old
// file, instead of the signal killing the program half-way.
TEST(BatchProcess, FileSizeLimitFailsTheStep) {
    TempDir dir;
    const std::string target = dir.write("out.hex", "old\r\n");
    const ProcessResult r =
        RunProcess({"/bin/sh", "-c", R"(ulimit -f 8 && exec "$0" --save "$1" --format HEX)",
                    kProgram, target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillon-batch: " + target + ": File Write Error! (File too large)\n");
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.hex"});
}

// SIGTERM while a 256 MiB image is being saved: the temporary file goes, the
// old file stays, and the program ends by the signal.
TEST(BatchProcess, TerminatedDuringASaveLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.write("out.hex", "old\r\n");
    std::vector<std::string> args = {kProgram, "--image",  "0-3FFFFFFF", "--save",
                                     target,   "--format", "HEX"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // The temporary file appears once the image is made; the save of about
    // 2.8 GB of text takes seconds, so the signal comes in time even when a
    // busy machine lets this process wait between its polls.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool saving = false;
    while (!saving && std::chrono::steady_clock::now() < deadline) {
        saving = dir.names().size() > 1;
        if (!saving) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(saving) << "the save never started";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(ReadFileBytes(target), "old\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.hex"});
}

// Whatever the size of the file, a run needs the image and a bounded amount
// more: files are read in bounded chunks (a large text file in batches of 8
// MiB of text decoded over the threads, three batches' decoded records at
// once) and written through a bounded buffer. The file is about 90 MiB, so a
// run that held it whole would fail.
TEST(BatchProcess, PeakMemoryIsTheImageAndAFewMiB) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' shadow memory hides what the program uses";
    }
    constexpr std::int64_t kImage = 32 << 20;
    constexpr long kAllowanceKiB = 48 << 10;
    TempDir dir;
    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0, kImage - 1));
    std::mt19937 random(5);
    for (std::int64_t i = 0; i < kImage; ++i) {
        state.Buffer.Bytes[i] = static_cast<std::uint8_t>(random());
    }
    state.SaveFirstAddr = 0;
    state.SaveLastAddr = kImage - 1;
    state.SaveRecordLength = 0x10;
    RecordingSink sink;
    WriteHexFile(state, sink, dir.file("big.hex")); // about three times the image
    ASSERT_TRUE(sink.empty());

    const std::string image = "0-1FFFFFF";
    const std::vector<std::vector<std::string>> runs = {
        {"--image", image, "--load", dir.file("big.hex")},
        {"--image", image, "--load", dir.file("big.hex"), "--window", "0-FFFF"},
        {"--image", image, "--load", dir.file("big.hex"), "--save", dir.file("out.s"), "--format",
         "S"},
    };
    for (const auto& args : runs) {
        std::vector<std::string> argv = {kProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult r = RunProcess(argv);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_LE(r.peakKiB, kImage / 1024 + kAllowanceKiB) << args.back();
    }
}

} // namespace
} // namespace quillon::test
