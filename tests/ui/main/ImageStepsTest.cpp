// Tools -> Copy as Command, Reload Files and Watch Files on the main window.
#include "save/Writers.h"
#include "support/ElfFiles.h"
#include "support/RecordingSink.h"
#include "support/ReplayCommand.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/FrmBufAddr.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/dialogs/FrmStore.h"
#include "ui/main/FileWatch.h"
#include "ui/tools/FrmChecksum.h"
#include "ui/tools/FrmFillGaps.h"
#include "ui/tools/FrmLoadAs.h"
#include "ui/tools/FrmPatch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace quillon::uitest {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = QUILLON_BATCH_PROGRAM;

// 11 22 at 00001010.
constexpr const char* kFirstBuild = ":020000020100FB\r\n:020010001122BB\r\n:00000001FF\r\n";
// 33 44 55 at 00001010.
constexpr const char* kSecondBuild = ":020000020100FB\r\n:0300100033445521\r\n:00000001FF\r\n";
// 66 at 00001010.
constexpr const char* kThirdBuild = ":020000020100FB\r\n:010010006689\r\n:00000001FF\r\n";

class ImageSteps : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override { ClearStoredSettings(); }

    QAction* action(const char* name) { return child<QAction>(name); }
    QString status() { return window->statusBar()->currentMessage(); }
    std::uint8_t byteAt(std::int64_t address) { return *state.Buffer.At(address); }

    // A dialog of type D over the main window, its fields typed as a user
    // would, then the named button clicked.
    template <typename D, typename Fill> void through(const char* button, Fill&& fill) {
        D dialog(context(), window.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        fill(dialog);
        QTest::mouseClick(Find<QPushButton>(&dialog, button), Qt::LeftButton);
    }
    static void retype(QWidget* dialog, const char* name, const QString& keys) {
        auto* field = Find<QLineEdit>(dialog, name);
        field->clear();
        QTest::keyClicks(field, keys);
    }
    void load(const std::string& path, const char* first, const char* last,
              const char* offset = nullptr) {
        through<ui::FrmLoad>("Command1", [&](ui::FrmLoad& d) {
            ASSERT_TRUE(d.pickPath(QString::fromStdString(path)));
            retype(&d, "Text4", QString::fromLatin1(first));
            retype(&d, "Text3", QString::fromLatin1(last));
            if (offset != nullptr) {
                QTest::mouseClick(Find<QCheckBox>(&d, "Check1"), Qt::LeftButton);
                retype(&d, "Text2", QString::fromLatin1(offset));
            }
        });
    }
    template <typename D> void fill(const char* first, const char* last, const char* data) {
        through<D>("Command2", [&](D& d) {
            retype(&d, "Text1", QString::fromLatin1(first));
            retype(&d, "Text2", QString::fromLatin1(last));
            retype(&d, "Text3", QString::fromLatin1(data));
        });
    }
    void storeChecksum(const char* first, const char* last, const char* algorithm, const char* at,
                       bool bigEndian) {
        through<ui::FrmChecksum>("Command1", [&](ui::FrmChecksum& d) {
            retype(&d, "Text1", QString::fromLatin1(first));
            retype(&d, "Text2", QString::fromLatin1(last));
            auto* names = Find<QComboBox>(&d, "Combo1");
            names->setCurrentIndex(names->findText(QString::fromLatin1(algorithm)));
            ASSERT_GE(names->currentIndex(), 0) << algorithm;
            Find<QCheckBox>(&d, "Check3")->setChecked(true);
            retype(&d, "Text8", QString::fromLatin1(at));
            Find<QComboBox>(&d, "Combo2")->setCurrentIndex(bigEndian ? 1 : 0);
        });
    }
    // The whole image as HEX, by the writer File Save runs.
    std::string savedHex(const std::string& path) {
        state.SaveFirstAddr = state.Buffer.First;
        state.SaveLastAddr = state.Buffer.Last;
        state.SaveRecordLength = 0x10;
        test::RecordingSink sink;
        WriteHexFile(state, sink, path);
        EXPECT_TRUE(sink.empty());
        return test::ReadFileBytes(path);
    }
    // A new build of the file in its place, as a build tool that writes a
    // temporary file and renames it over the old one.
    void replaceByRename(const std::string& name, const char* bytes) {
        const std::string fresh = temp.write(name + ".tmp", bytes);
        fs::rename(fresh, temp.file(name));
    }

    test::TempDir temp;
};

TEST_F(ImageSteps, ToolsMenuEndsWithTheStepItems) {
    start();
    auto* tools = child<QMenu>("mnutools");
    QStringList texts;
    for (QAction* a : tools->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.mid(texts.size() - 4),
              (QStringList{"-", "Cop&y as Command", "&Reload Files", "&Watch Files"}));
    EXPECT_EQ(texts.front(), "&Checksum");
    EXPECT_EQ(action("mnureload")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_TRUE(action("mnuwatch")->isCheckable());
    EXPECT_FALSE(action("mnuwatch")->isChecked());
}

// An image made through the dialogs, its command pasted into a shell with
// the same save added: the two files are the same, byte for byte.
TEST_F(ImageSteps, TheCopiedCommandMakesTheSameImageInTheBatchTool) {
    start();
    ASSERT_TRUE(setRangeThroughDialog("1000", "2FFF"));
    const std::string boot = temp.write("boot loader's.hex", kFirstBuild);
    const std::string app = temp.write("app $1.bin", std::string("\x01\x02\x03\x04\x05\x06", 6));
    load(boot, "1000", "1FFF");
    load(app, "2800", "2803", "+2"); // a binary file starts at the window's first address
    std::size_t steps = 6;
    if (test::HaveElfTools()) {
        // An ELF file's sections at their load addresses, through its own dialog.
        const std::string elf = test::BuildElf(temp, "app v2.elf", ".text\n.byte 7,8,9\n",
                                               "SECTIONS { . = 0x2400; .text : { *(.text) } }", 32);
        ASSERT_FALSE(elf.empty());
        through<ui::FrmLoadAs>("cmdload", [&](ui::FrmLoadAs& d) {
            Find<QLineEdit>(&d, "txtfile")->setText(QString::fromStdString(elf));
            retype(&d, "txtfirst", QStringLiteral("1000"));
            retype(&d, "txtlast", QStringLiteral("2FFF"));
        });
        ASSERT_EQ(byteAt(0x2402), 0x09);
        ++steps;
    }
    fill<ui::FrmStore>("2FF0", "100F", "A5");
    fill<ui::FrmFillGaps>("1000", "2FFF", "0");
    storeChecksum("1000", "2EFF", "CRC-32/STM32", "2F00", false);
    storeChecksum("1000", "2EFF", "CRC-16/XMODEM", "2F10", true);
    ASSERT_EQ(state.Steps.steps().size(), steps);
    EXPECT_EQ(byteAt(0x2801), 0x00);
    EXPECT_EQ(byteAt(0x2802), 0x01);
    EXPECT_EQ(byteAt(0x2803), 0x02);
    EXPECT_EQ(byteAt(0x2804), 0x00);

    action("mnucopycommand")->trigger();
    const std::string command = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Command copied: %1 steps").arg(steps));
    ASSERT_TRUE(command.starts_with("quillon-batch --image 00001000-00002FFF \\\n")) << command;
    EXPECT_EQ(command.find("v2.elf' --as ELF \\\n") != std::string::npos, steps == 7) << command;

    const test::ProcessResult run = test::RunPrintedCommand(
        kProgram, command, {"--save", temp.file("batch.hex"), "--format", "HEX"});
    ASSERT_EQ(run.status, 0) << command << run.err;
    const std::string desktop = savedHex(temp.file("desktop.hex"));
    EXPECT_EQ(test::ReadFileBytes(temp.file("batch.hex")), desktop);
}

// Each kind of patch from the Patch window and a SHA-256 from the Checksum
// window: the copied command makes the same image in the batch tool, and a
// reload makes it again here.
TEST_F(ImageSteps, PatchesAndADigestReplayInTheBatchToolAndOnReload) {
    start();
    ASSERT_TRUE(setRangeThroughDialog("1000", "1FFF"));
    load(temp.write("boot.hex", kFirstBuild), "1000", "1FFF");
    const auto patch = [&](const char* kind, const char* at, const char* value) {
        through<ui::FrmPatch>("Command1", [&](ui::FrmPatch& d) {
            auto* kinds = Find<QComboBox>(&d, "Combo1");
            kinds->setCurrentIndex(kinds->findText(QString::fromLatin1(kind)));
            retype(&d, std::string(kind) == "Pattern" ? "Text3" : "Text1", QString::fromLatin1(at));
            retype(&d, "Text4", QStringLiteral("10FF"));
            retype(&d, "Text2", QString::fromUtf8(value));
            Find<QComboBox>(&d, "Combo3")->setCurrentIndex(1);
            Find<QCheckBox>(&d, "Check1")->setChecked(true);
        });
    };
    patch("Pattern", "1080", "DE AD BE EF");
    patch("Bytes", "1100", "0102");
    patch("Number", "1104", "1234");
    patch("Text", "1110", "it's \"v1\"");
    storeChecksum("1000", "1EFF", "SHA-256", "1F00", false);
    ASSERT_EQ(state.Steps.steps().size(), 6U);
    EXPECT_EQ(byteAt(0x1104), 0x00);
    EXPECT_EQ(byteAt(0x1107), 0x34);
    const std::string desktop = savedHex(temp.file("desktop.hex"));

    action("mnucopycommand")->trigger();
    const std::string command = QApplication::clipboard()->text().toStdString();
    const test::ProcessResult run = test::RunPrintedCommand(
        kProgram, command, {"--save", temp.file("batch.hex"), "--format", "HEX"});
    ASSERT_EQ(run.status, 0) << command << run.err;
    EXPECT_EQ(test::ReadFileBytes(temp.file("batch.hex")), desktop) << command;

    action("mnureload")->trigger();
    EXPECT_EQ(status(), "Reloaded: 6 steps") << status();
    EXPECT_EQ(savedHex(temp.file("reloaded.hex")), desktop);
}

TEST_F(ImageSteps, ReloadReadsTheFilesAgainAndStopsWhereOneIsGone) {
    start();
    const std::string prog = temp.write("prog.hex", kFirstBuild);
    load(prog, "0", "7FFFF");
    fill<ui::FrmFillGaps>("1000", "101F", "00");
    click("cmdedit");
    ASSERT_FALSE(dumpLines().isEmpty());

    temp.write("prog.hex", kSecondBuild);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1012), 0x55);
    EXPECT_EQ(byteAt(0x1013), 0x00); // Fill Gaps around the new bytes
    EXPECT_EQ(status(), "Reloaded: 2 steps");
    EXPECT_TRUE(dumpLines().isEmpty());

    // Gone, or caught half written by a build: the image stays as it was,
    // and the status line names the step as the command writes it.
    const std::size_t ranges = state.Written.Ranges().size();
    click("cmdedit");
    const QString gone = QStringLiteral("Reload stopped at step 1 of 2 (--load %1); the image is "
                                        "as it was")
                             .arg(QString::fromStdString(prog));
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "gone" : "half written");
        messages.clear();
        if (remove) {
            fs::remove(prog);
        } else {
            temp.write("prog.hex", ":020000020100FB\r\n:0300100077");
        }
        action("mnureload")->trigger();
        ASSERT_EQ(messages.entries.size(), 1U);
        EXPECT_EQ(messages.entries[0].kind, FakeUserMessages::Kind::Show);
        EXPECT_EQ(messages.entries[0].message.kind,
                  remove ? MessageKind::ReadError : MessageKind::FormatError);
        EXPECT_EQ(status(), gone);
        EXPECT_EQ(window->statusBar()->toolTip(), gone);
        EXPECT_EQ(byteAt(0x1010), 0x33);
        EXPECT_EQ(byteAt(0x1013), 0x00);
        EXPECT_EQ(state.Written.Ranges().size(), ranges);
        EXPECT_FALSE(dumpLines().isEmpty()) << "the dump still shows the image";
    }

    // The file back, the next reload does every step again.
    temp.write("prog.hex", kThirdBuild);
    action("mnureload")->trigger();
    EXPECT_EQ(byteAt(0x1010), 0x66);
    EXPECT_EQ(byteAt(0x1011), 0x00);
    EXPECT_EQ(status(), "Reloaded: 2 steps");
}

// What each load leaves out and where loads overlap is told as after a
// load from its dialog.
TEST_F(ImageSteps, AReloadTellsOfBytesLeftOutAndOverlaps) {
    start();
    load(temp.write("prog.hex", kFirstBuild), "1000", "1010");
    load(temp.write("other.hex", kThirdBuild), "0", "7FFFF");
    action("mnureload")->trigger();
    EXPECT_EQ(status(), "Reloaded: 2 steps; prog.hex: 1 byte loaded, 1 byte at "
                        "00001011-00001011 outside the window 00001000-00001010; 1 overlap");
    EXPECT_EQ(window->lastLoadText(), "other.hex: 1 byte loaded");
}

// Watching: a file written in place, replaced by a rename, written in place
// again (a watch of the file renamed over would miss it), replaced again,
// each time reloaded once it is quiet; and the choice is there again at the
// next start.
TEST_F(ImageSteps, WatchedFilesReloadWhenWrittenOrReplacedByRename) {
    start();
    const std::string prog = temp.write("prog.hex", kFirstBuild);
    load(prog, "0", "7FFFF");
    action("mnuwatch")->trigger();
    EXPECT_EQ(settings.Read(keys::WatchFiles), "1");

    const auto reloadedTo = [&](std::uint8_t at1010) {
        return QTest::qWaitFor([&] { return byteAt(0x1010) == at1010; }, 5000);
    };
    temp.write("prog.hex", kSecondBuild);
    ASSERT_TRUE(reloadedTo(0x33));
    EXPECT_EQ(status(), "prog.hex changed. Reloaded: 1 step");

    // Held open elsewhere, the file renamed over is not gone at once.
    const std::ifstream held(prog);
    replaceByRename("prog.hex", kThirdBuild);
    ASSERT_TRUE(reloadedTo(0x66));
    // The file now there is watched, not the one renamed over.
    temp.write("prog.hex", kSecondBuild);
    ASSERT_TRUE(reloadedTo(0x33));
    replaceByRename("prog.hex", kFirstBuild);
    ASSERT_TRUE(reloadedTo(0x11));
    EXPECT_EQ(state.Steps.steps().size(), 1U);
    EXPECT_TRUE(messages.entries.size() == 1U); // "Load Complete!" alone

    window.reset();
    start();
    EXPECT_TRUE(action("mnuwatch")->isChecked());
    action("mnuwatch")->trigger();
    EXPECT_EQ(settings.Read(keys::WatchFiles), "0");
}

// While a file is still being written, nothing is reloaded: only once it
// has been quiet.
TEST_F(ImageSteps, AWatchedFileIsReadOnlyOnceItIsQuiet) {
    start();
    const std::string prog = temp.write("prog.hex", kFirstBuild);
    load(prog, "0", "7FFFF");
    action("mnuwatch")->trigger();

    QElapsedTimer writing;
    writing.start();
    for (int i = 0; i < 8; ++i) {
        temp.write("prog.hex", i % 2 == 0 ? kSecondBuild : kThirdBuild);
        QTest::qWait(50);
        EXPECT_EQ(byteAt(0x1010), 0x11) << "reloaded while written, after " << writing.elapsed();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return byteAt(0x1010) == 0x66; }, 5000));
}

// A clean build removes the folder and makes it again: the file in it is
// still watched.
TEST_F(ImageSteps, AWatchedFileInAFolderMadeAgainIsReloaded) {
    start();
    fs::create_directories(temp.path() / "out");
    load(temp.write("out/prog.hex", kFirstBuild), "0", "7FFFF");
    action("mnuwatch")->trigger();

    fs::remove_all(temp.path() / "out");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().contains("Reload stopped"); }, 5000));
    // Without a box: the message is on the status line, the image as it was.
    EXPECT_TRUE(status().endsWith("prog.hex: File Read Error! (No such file or directory); the "
                                  "image is as it was"))
        << status();
    EXPECT_EQ(byteAt(0x1010), 0x11);
    fs::create_directories(temp.path() / "out");
    temp.write("out/prog.hex", kSecondBuild);
    EXPECT_TRUE(QTest::qWaitFor([&] { return byteAt(0x1010) == 0x33; }, 5000));
    EXPECT_EQ(status(), "prog.hex changed. Reloaded: 1 step");
}

// A dialog works on the image as it is: a changed file is taken only once
// the dialog is closed.
TEST_F(ImageSteps, AWatchedReloadWaitsForAnOpenDialog) {
    start();
    const std::string prog = temp.write("prog.hex", kFirstBuild);
    load(prog, "0", "7FFFF");
    action("mnuwatch")->trigger();
    auto dialog = std::make_unique<ui::FrmStore>(context(), window.get());
    dialog->setModal(true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    temp.write("prog.hex", kSecondBuild);
    QTest::qWait(3 * ui::FileWatch::kQuietMs);
    EXPECT_EQ(byteAt(0x1010), 0x11);
    dialog->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return byteAt(0x1010) == 0x33; }, 5000));
}

} // namespace
} // namespace quillon::uitest
