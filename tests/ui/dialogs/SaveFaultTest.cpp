/*
 * Checks what a save does when the file system refuses it, by preparing a directory of old files,
 * breaking it in one way per row and running the save orchestration against a fake dialog. The
 * fixture builds the image, the dialog's choices and a snapshot of the directory; the test body
 * then applies the fault and runs the save in a child process. The child returns its outcome as
 * one line of text, which the parent compares with the expected line. The parent then reads the
 * directory again and compares it with the snapshot, so the snapshot has to be taken before the
 * fault.
 */
#include "support/FakeSaveDialog.h"
#include "support/ForkedChild.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/SaveOrchestration.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>

namespace quillon::ui {
namespace {

namespace fs = std::filesystem;

// 64 bits wide, so products such as 64 * kMiB are computed without int overflow.
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

enum class Fault {
    SizeLimit,         // RLIMIT_FSIZE reached halfway through the object file
    ReadOnlyDirectory, // seen by an unprivileged user
    ReadOnlyFiles,     // mode 0444 in a directory everyone may write
    TargetIsADirectory,
    DirectoryVanished, // removed after the dialog listed it
};

struct FaultCase {
    const char* name;
    Fault fault;
    const char* fileType;
    const char* format;
    const char* failingFile; // the file the one message names
    const char* reason;
};

// A save of the whole 64 MiB image over existing files, answered Yes to every
// question, with the file system working against it. However it fails, the
// user sees one message naming the file with the system's reason and no
// completion message; nothing is stored, the dialog stays open, ErrorFlag is
// clear for the next operation, and the files that were there are byte for
// byte as they were, with no temporary file beside them.
class SaveFault : public testing::TestWithParam<FaultCase> {
  protected:
    void SetUp() override {
        uitest::ClearStoredSettings();
        // The last address is 64 * 1048576 - 1 = 67108863, which is 03FFFFFF, the text given to
        // the dialog below. The two must change together.
        ASSERT_TRUE(CreateImage(state.Buffer, 0, 64 * kMiB - 1));
        saveDir = dir.path() / "out";
        fs::create_directory(saveDir);
        const FaultCase& c = GetParam();
        dialog.first = "00000000";
        dialog.last = "03FFFFFF";
        dialog.fileName = "abc";
        dialog.fileType = c.fileType;
        dialog.format = c.format;
        dialog.directory = QString::fromStdString(saveDir.string());
        for (const char* name : {"abc.BIN", "abc.HEX", "abc.S", "abc.YSM"}) {
            // The conversion to std::string makes this compare characters; two const char pointers
            // would compare addresses.
            if (c.fault == Fault::TargetIsADirectory && std::string(name) == c.failingFile) {
                fs::create_directory(saveDir / name);
                // The file inside shows up in the snapshot as "abc.BIN/inside", so replacing or
                // emptying the directory would be noticed.
                dir.write("out/" + std::string(name) + "/inside", "kept");
            } else {
                // Each file holds its own name, so contents that end up under the wrong name also
                // differ from the snapshot.
                dir.write("out/" + std::string(name), std::string("old ") + name);
            }
            // The list stays filled when DirectoryVanished later removes the files, which gives
            // the save a stale view of the directory.
            dialog.listed << name;
        }
        dialog.answers = {Answer::Yes, Answer::Yes};
        before = Contents();
    }

    // Every file under the save directory with its bytes.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> out;
        std::error_code ec;
        // With the error code, opening a directory that is gone yields an empty range instead of
        // an exception, so the result is an empty map.
        for (const auto& e : fs::recursive_directory_iterator(saveDir, ec)) {
            out[fs::relative(e.path(), saveDir).string()] =
                e.is_regular_file() ? test::ReadFileBytes(e.path().string()) : "<dir>";
        }
        return out;
    }

    // Runs in the child, whose changes to the dialog, the settings and the state don't reach the
    // parent's copies. Everything to be checked therefore goes into the returned text.
    std::string RunAndDescribe() {
        const SaveOutcome outcome = RunSave(dialog, state, settings);
        std::string out = outcome == SaveOutcome::Failed ? "failed" : "not failed";
        for (const Message& m : dialog.workerMessages) {
            out += " | " + m.text + " " + m.file + " (" + m.detail + ")";
        }
        // An ordinary message box adds a part that the expected line lacks, so a completion
        // message fails the comparison.
        for (const std::string& m : dialog.messages()) {
            out += " | message " + m;
        }
        out += " | questions " + std::to_string(dialog.questions().size());
        out += " | stored " + std::to_string(settings.writes.size());
        out += dialog.closed ? " | closed" : " | open";
        return out + " | flag " + std::to_string(state.ErrorFlag);
    }

    test::TempDir dir;
    fs::path saveDir;
    SharedState state;
    uitest::RecordingSettingsStore settings;
    uitest::FakeSaveDialog dialog;
    std::map<std::string, std::string> before;
};

TEST_P(SaveFault, ReportsTheFileAndKeepsWhatWasThere) {
    const FaultCase& c = GetParam();
    bool unprivileged = false;
    switch (c.fault) {
    case Fault::SizeLimit:
    // Nothing to do here: the child sets the size limit itself, and SetUp has already made the
    // directory.
    case Fault::TargetIsADirectory:
        break;
    case Fault::ReadOnlyDirectory:
        unprivileged = true;
        // The unprivileged user needs to pass through the parent directory; otherwise the refusal
        // would come from there and not from the save directory.
        fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(saveDir,
                        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec,
                        fs::perm_options::replace);
        break;
    case Fault::ReadOnlyFiles:
        unprivileged = true;
        fs::permissions(dir.path(), fs::perms::others_exec, fs::perm_options::add);
        // With the directory open to everyone, creating and renaming files in it is allowed, so
        // only the mode of the files themselves can cause the refusal.
        fs::permissions(saveDir, fs::perms::all, fs::perm_options::replace);
        for (const auto& e : fs::directory_iterator(saveDir)) {
            fs::permissions(e.path(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                            fs::perm_options::replace);
        }
        break;
    case Fault::DirectoryVanished:
        fs::remove_all(saveDir);
        // Nothing is left to preserve, and Contents() returns an empty map for the missing
        // directory.
        before.clear();
        break;
    }
    // In a child: the size limit and the user change need not be undone.
    const test::ChildReport child = test::RunInChild(
        [&] {
            if (c.fault == Fault::SizeLimit) {
                // By default this signal ends the process. When it is ignored, the write past the
                // limit fails with EFBIG, whose text is "File too large".
                std::signal(SIGXFSZ, SIG_IGN); // as the program does
                const rlimit limit{16 * static_cast<rlim_t>(kMiB), RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            return RunAndDescribe();
        },
        unprivileged);
    if (child.end == test::ChildReport::End::CannotDropPrivileges) {
        GTEST_SKIP() << "cannot become an unprivileged user to see read-only files or directories";
    }
    ASSERT_EQ(child.end, test::ChildReport::End::Returned);
    const std::string failing = (saveDir / c.failingFile).string();
    // Must follow the layout of RunAndDescribe exactly. Saving both kinds meets two existing files
    // and asks twice; a single kind asks once. For size_limit_s the line ends in "abc.S (File too
    // large) | questions 1 | stored 0 | open | flag 0".
    EXPECT_EQ(child.text, "failed | File Write Error! " + failing + " (" + c.reason +
                              ") | questions " +
                              (std::string(c.fileType) == "Object and YSM File" ? "2" : "1") +
                              " | stored 0 | open | flag 0");
    EXPECT_EQ(Contents(), before);
}

// Rows that save both kinds expect the object file to be named, and the YSM-only rows expect
// abc.YSM whatever their format. The reasons are the C library's English error texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFault,
    testing::Values(FaultCase{"size_limit_hex_and_ysm", Fault::SizeLimit, "Object and YSM File",
                              "HEX", "abc.HEX", "File too large"},
                    FaultCase{"size_limit_bin_and_ysm", Fault::SizeLimit, "Object and YSM File",
                              "BIN", "abc.BIN", "File too large"},
                    FaultCase{"size_limit_s", Fault::SizeLimit, "Object File Only", "S", "abc.S",
                              "File too large"},
                    FaultCase{"read_only_directory", Fault::ReadOnlyDirectory,
                              "Object and YSM File", "HEX", "abc.HEX", "Permission denied"},
                    FaultCase{"read_only_directory_ysm_only", Fault::ReadOnlyDirectory,
                              "YSM File Only", "HEX", "abc.YSM", "Permission denied"},
                    FaultCase{"read_only_files", Fault::ReadOnlyFiles, "Object and YSM File", "S",
                              "abc.S", "Permission denied"},
                    FaultCase{"read_only_file_ysm_only", Fault::ReadOnlyFiles, "YSM File Only",
                              "HEX", "abc.YSM", "Permission denied"},
                    FaultCase{"target_is_a_directory", Fault::TargetIsADirectory,
                              "Object and YSM File", "BIN", "abc.BIN", "Is a directory"},
                    FaultCase{"ysm_target_is_a_directory", Fault::TargetIsADirectory,
                              "YSM File Only", "HEX", "abc.YSM", "Is a directory"},
                    FaultCase{"directory_vanished", Fault::DirectoryVanished, "Object and YSM File",
                              "S", "abc.S", "No such file or directory"}),
    test::RowName());

} // namespace
} // namespace quillon::ui
