/*
 * Runs the export dialog against two small written ranges and checks what ends up on disk, in the
 * messages and in the dialog after it is opened again. Answers to questions are queued before the
 * action that asks them, because the export runs to its end inside the key press or click. Files
 * go to a temporary directory owned by the fixture, so a test can also show that nothing was
 * written. Where the program opens the dialog modally itself, a runner takes it over, inspects it
 * and rejects it.
 */
#include "ui/tools/FrmExport.h"

#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/views/FrmMap.h"
#include "ui/widgets/LongWork.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace quillon::uitest {
namespace {

using test::ReadFileBytes;
using test::TempDir;

class ExportDialog : public ::testing::Test, public DialogFixture<ui::FrmExport> {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        // The program must be started before the writes below, so that every test finds the two
        // ranges when it opens the dialog.
        start();
        // Written: 00001000-0000100F (12 a byte) and 00002000-00002003.
        Write(0x1000, 0x100F, 0x12);
        Write(0x2000, 0x2003, 0x34);
    }
    void Write(std::int64_t first, std::int64_t last, std::uint8_t value) {
        // last is inclusive while std::fill stops before its end, hence the + 1: 1000 to 100F is
        // 16 bytes.
        std::fill(state.Buffer.At(first), state.Buffer.At(last) + 1, value);
        // The bytes alone do not count as written. The dialog's default span and the rows of the
        // memory map follow this record.
        state.Written.MarkWritten(first, last, "test");
    }
    QComboBox* combo(const char* name) { return Find<QComboBox>(dialog.get(), name); }
    QCheckBox* check(const char* name) { return Find<QCheckBox>(dialog.get(), name); }
    void typeInto(const char* name, const QString& text) {
        field(name)->clear();
        QTest::keyClicks(field(name), text);
    }
    void pick(const char* name, const char* item) {
        QComboBox* c = combo(name);
        c->setCurrentIndex(c->findText(QString::fromLatin1(item)));
    }
    // Return in the file name field presses the dialog's default button, so this exports without
    // the mouse.
    void pressEnter() { QTest::keyClick(field("Text1"), Qt::Key_Return); }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }

    TempDir dir;
};

TEST_F(ExportDialog, OpensFromToolsAfterChecksumOnTheWrittenSpan) {
    const QList<QAction*> tools = child<QMenu>("mnutools")->actions();
    const auto at = std::find(tools.begin(), tools.end(), child<QAction>("mnuchecksum"));
    ASSERT_NE(at, tools.end());
    // Guards the dereference of at + 1 below, in case Checksum is the last entry of the menu.
    ASSERT_NE(at + 1, tools.end());
    EXPECT_EQ((*(at + 1))->objectName(), "mnuexport");
    EXPECT_EQ((*(at + 1))->text(), "&Export…");

    bool opened = false;
    // The runner must be in place before trigger(), which would otherwise wait in a modal dialog.
    // The flag shows that the callback ran, since its expectations would be skipped silently if it
    // did not.
    ui::ScopedModalRunner runner([&](QDialog& d) {
        opened = true;
        EXPECT_EQ(d.objectName(), "frmexport");
        EXPECT_EQ(d.windowTitle(), "Export");
        // The span runs from the first written byte to the last, across the unwritten gap from
        // 1010 to 1FFF.
        EXPECT_EQ(Find<QLineEdit>(&d, "Text2")->text(), "00001000");
        EXPECT_EQ(Find<QLineEdit>(&d, "Text3")->text(), "00002003");
        EXPECT_EQ(Find<QLineEdit>(&d, "Text4")->text(), "10");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo1")->currentText(), "HEX");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo2")->currentText(), "linear");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo3")->currentText(), "auto");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo4")->currentText(), "CRLF");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo5")->currentText(), "1");
        EXPECT_EQ(Find<QComboBox>(&d, "Combo7")->currentText(), "none");
        EXPECT_FALSE(Find<QCheckBox>(&d, "Check1")->isChecked());
        return static_cast<int>(QDialog::Rejected);
    });
    child<QAction>("mnuexport")->trigger();
    EXPECT_TRUE(opened);
}

// The controls a format does not use are disabled and keep their values.
TEST_F(ExportDialog, TheFormatEnablesItsChoices) {
    open();
    // Looks the control up as a plain QWidget, so one helper serves combos, ticks and line edits.
    const auto enabled = [&](const char* name) {
        return Find<QWidget>(dialog.get(), name)->isEnabled();
    };
    EXPECT_TRUE(enabled("Combo2"));
    EXPECT_FALSE(enabled("Combo3"));
    EXPECT_FALSE(enabled("Check2"));
    EXPECT_FALSE(enabled("Combo6")); // one lane
    pick("Combo1", "S");
    EXPECT_FALSE(enabled("Combo2"));
    EXPECT_TRUE(enabled("Combo3"));
    EXPECT_TRUE(enabled("Text5"));
    pick("Combo1", "BIN");
    EXPECT_FALSE(enabled("Text4"));
    // Disabled, yet still holding its value, so going back to a record format would not lose the
    // length.
    EXPECT_EQ(field("Text4")->text(), "10");
    EXPECT_FALSE(enabled("Combo4"));
    pick("Combo5", "4");
    EXPECT_TRUE(enabled("Combo6"));
    EXPECT_FALSE(enabled("Text7"));
    check("Check4")->setChecked(true);
    EXPECT_TRUE(enabled("Text7"));
}

// Typed and confirmed by keyboard: the name picks the format, Enter exports,
// the files are listed, the choices come back at the next opening.
TEST_F(ExportDialog, ExportsByKeyboardAndRemembersTheChoices) {
    open();
    typeInto("Text1", file("out.s"));
    EXPECT_EQ(combo("Combo1")->currentText(), "S");
    check("Check1")->setChecked(true);
    check("Check5")->setChecked(true);
    pick("Combo4", "LF");
    typeInto("Text5", QStringLiteral("HDR"));
    pressEnter();
    ASSERT_EQ(messages.entries.size(), 1U) << messages.texts().join("|");
    // The range line names the whole span, but only 16 + 4 = 20 bytes were written and verified;
    // the gap is not in the file.
    EXPECT_EQ(messages.entries[0].text, "Export Complete!\n\n" + file("out.s") +
                                            " 00001000-00002003\n" + file("out.s") +
                                            ": verified 20 bytes");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The first line can be checked by hand. Its count 06 is two address bytes, the three bytes of
    // HDR and the checksum. 06 + 48 + 44 + 52 = E4, and FF - E4 = 1B. The data records stop at
    // 100F and resume at 2000, without filler, and the lines end in LF as picked.
    EXPECT_EQ(ReadFileBytes(dir.file("out.s")), "S00600004844521B\n"
                                                "S113100012121212121212121212121212121212BC\n"
                                                "S10720003434343408\n"
                                                "S9030000FC\n");

    open();
    EXPECT_EQ(field("Text1")->text(), file("out.s"));
    EXPECT_EQ(combo("Combo1")->currentText(), "S");
    EXPECT_TRUE(check("Check1")->isChecked());
    EXPECT_TRUE(check("Check5")->isChecked());
    EXPECT_EQ(combo("Combo4")->currentText(), "LF");
    EXPECT_EQ(field("Text5")->text(), "HDR");
}

TEST_F(ExportDialog, AnExistingFileIsReplacedOnlyAfterAQuestion) {
    const std::string path = dir.write("keep.hex", "old");
    open();
    typeInto("Text1", QString::fromStdString(path));
    // Queued before the click, because the question is asked and answered while mouseClick is
    // running.
    messages.queueAnswer(ui::Answer::No);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    ASSERT_EQ(messages.entries.size(), 1U);
    EXPECT_EQ(messages.entries[0].kind, FakeUserMessages::Kind::Ask);
    EXPECT_EQ(messages.entries[0].title, "Export");
    EXPECT_EQ(messages.entries[0].icon, ui::QuestionIcon::Exclamation);
    EXPECT_EQ(messages.entries[0].text, QString::fromStdString(path) + " exists. Replace it?");
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_TRUE(dialog->isVisible());

    // Drops the first question, so that only the second attempt is left in the list.
    messages.clear();
    messages.queueAnswer(ui::Answer::Yes);
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // Only the start is compared: the first record, which sets the upper address half to 0. Its
    // checksum is 100 - (02 + 04) = FA.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 15), ":020000040000FA");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// A ROM set asks once for all the files of it that exist.
TEST_F(ExportDialog, ALaneSetAsksOnceForEveryFileThatExists) {
    // The set takes its file names from the typed one, with the lane number put before the
    // extension: rom.bin becomes rom-0.bin and rom-1.bin.
    dir.write("rom-0.bin", "a");
    dir.write("rom-1.bin", "b");
    open();
    typeInto("Text1", file("rom.bin"));
    pick("Combo5", "2");
    messages.queueAnswer(ui::Answer::Yes);
    pressEnter();
    ASSERT_EQ(messages.entries.size(), 2U) << messages.texts().join("|");
    EXPECT_EQ(messages.entries[0].text, "These files exist:\n" + file("rom-0.bin") + "\n" +
                                            file("rom-1.bin") + "\nReplace them?");
    EXPECT_TRUE(messages.entries[1].text.startsWith("Export Complete!"));
    // The span 1000 to 2003 is 0x1004 bytes. A binary has no addresses, so the gap is included,
    // and each of the two lanes gets half, 0x802 bytes.
    EXPECT_EQ(ReadFileBytes(dir.file("rom-1.bin")).size(), 0x1004U / 2);
}

TEST_F(ExportDialog, RefusalsKeepTheDialogOpenAndWriteNothing) {
    open();
    pressEnter();
    EXPECT_EQ(messages.texts(), QStringList{"Enter or Select File Name!"});

    messages.clear();
    typeInto("Text1", file("a.hex"));
    // Lies beyond the image, so the last address is refused although the file name is now valid.
    typeInto("Text3", QStringLiteral("7FFFF0"));
    pressEnter();
    EXPECT_EQ(messages.texts(), QStringList{"Last Address Error!"});

    messages.clear();
    typeInto("Text3", QStringLiteral("2003"));
    pick("Combo1", "S");
    pick("Combo3", "S1");
    // The count byte of a record goes up to FF and also covers two address bytes and the checksum
    // in S1. FF - 3 = FC is therefore the longest data length, and FD is one too many.
    typeInto("Text4", QStringLiteral("FD"));
    pressEnter();
    EXPECT_EQ(messages.texts(), QStringList{"Export Error!\n\nRecord length FD is too long for "
                                            "S1 records: at most FC"});

    messages.clear();
    // Puts the length right again, so that the start address is the only thing left to refuse.
    typeInto("Text4", QStringLiteral("10"));
    check("Check3")->setChecked(true);
    pressEnter();
    EXPECT_EQ(messages.texts(), QStringList{"Start Address Error!"});
    EXPECT_TRUE(dialog->isVisible());
    // An empty directory shows that no refusal left even an empty file behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// Whatever the store holds, the dialog opens on usable choices and answers
// Export with one message.
TEST_F(ExportDialog, JunkInTheStoreFallsBackToTheDefaults) {
    for (const char* junk : {"GHIJKLMN", "\xC3\x84\t\r\n", "-1", "99999999999"}) {
        SCOPED_TRACE(junk);
        for (SettingKey k : keys::kExport) {
            settings.Write(k, junk);
        }
        // Comes after the loop so that junk cannot overwrite it. With a usable name, Export gets
        // past the check for a missing one.
        settings.Write(keys::ExportFile, dir.file("junk.hex"));
        open();
        for (const char* name :
             {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5", "Combo6", "Combo7"}) {
            EXPECT_GE(combo(name)->currentIndex(), 0) << name;
        }
        EXPECT_EQ(combo("Combo1")->currentText(), "HEX");
        messages.clear();
        // A later round can find the junk.hex of an earlier one and ask about it. The answer is
        // queued for that case.
        messages.queueAnswer(ui::Answer::Yes);
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        const QStringList answers = messages.texts();
        ASSERT_GE(answers.size(), 1);
        // A question about replacing the file is not counted: either one message, or the question
        // and one message, passes.
        EXPECT_EQ(answers.size() - (answers.front().endsWith("Replace it?") ? 1 : 0), 1)
            << answers.join("|");
        dialog.reset();
    }
}

// An export that runs long shows its progress with Cancel; cancelled, it
// leaves the old file as it was and nothing beside it, says so, and the
// dialog stays open.
TEST_F(ExportDialog, ALongExportShowsProgressAndCancelKeepsTheOldFile) {
    // The window made by SetUp has too small an image, so it is replaced by one of 0x8000000
    // bytes, 128 MiB, to give the export enough work to be interrupted.
    window.reset();
    startWithRange("00000000", "07FFFFFF");
    Write(0, state.Buffer.Last, 0x5A);
    const std::string path = dir.write("big.hex", "old");
    // The accessor returns a reference to a setting shared with later tests. It is saved here and
    // put back right after the export, before any assertion that could leave the test early.
    const int showAfter = ui::LongWorkShowAfterMs();
    ui::LongWorkShowAfterMs() = 0;
    open();
    typeInto("Text1", QString::fromStdString(path));
    typeInto("Text2", QStringLiteral("0"));
    typeInto("Text3", QStringLiteral("7FFFFFF"));
    messages.queueAnswer(ui::Answer::Yes);
    bool shown = false;
    QTimer hunt;
    // pressEnter() does not return until the export is over, so Cancel has to be clicked from a
    // timer that fires while the progress dialog handles events. The name check keeps it from
    // clicking in another modal widget.
    QObject::connect(&hunt, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress != nullptr && progress->objectName() == QStringLiteral("dlgprogress")) {
            shown = true;
            // Stopped before the click, so that the timer cannot fire again and press Cancel
            // twice.
            hunt.stop();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    hunt.start(5);
    pressEnter();
    ui::LongWorkShowAfterMs() = showAfter;
    EXPECT_TRUE(shown);
    // The first entry is the question about replacing big.hex, the second the notice of the
    // cancelled export.
    ASSERT_EQ(messages.entries.size(), 2U) << messages.texts().join("|");
    EXPECT_EQ(messages.entries[1].text,
              "Export Cancelled!\n\n" + QString::fromStdString(path) + ": kept as it was");
    EXPECT_EQ(ReadFileBytes(path), "old");
    // The old file is the only name left, so no partly written file remains beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.hex"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportDialog, BrowsePutsTheChosenNameAndItsFormat) {
    QString offered;
    // Stands in for the file selection window, which would block the test, and notes the name it
    // was offered as a starting point.
    ui::FrmExport::setFileChooser([&](QWidget*, const QString& start) {
        offered = start;
        return file("picked.bin");
    });
    open();
    typeInto("Text1", file("before.hex"));
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    // The chooser is static and the lambda refers to locals of this test, so it must be taken out
    // before they go out of scope.
    ui::FrmExport::setFileChooser({});
    EXPECT_EQ(offered, file("before.hex"));
    EXPECT_EQ(field("Text1")->text(), file("picked.bin"));
    EXPECT_EQ(combo("Combo1")->currentText(), "BIN");
}

TEST_F(ExportDialog, TheMemoryMapExportsTheRangeOfARow) {
    child<QAction>("mnumap")->trigger();
    auto* map = child<ui::FrmMap>("frmmap");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    auto* ranges = Find<QTableView>(map, "tblranges");
    // Row 0 is 1000 to 100F and row 1 is 2000 to 2003. Picking the second shows that the range
    // comes from the selected row and not from the whole written span.
    ranges->setCurrentIndex(ranges->model()->index(1, 0));
    QString seen;
    ui::ScopedModalRunner runner([&](QDialog& d) {
        seen = d.objectName() + " " + Find<QLineEdit>(&d, "Text2")->text() + "-" +
               Find<QLineEdit>(&d, "Text3")->text();
        return static_cast<int>(QDialog::Rejected);
    });
    auto* item = Find<QAction>(map, "mnuexportrange");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Export Range…");
    // The action must belong to the table itself, not just exist somewhere in the map window.
    EXPECT_TRUE(ranges->actions().contains(item));
    item->trigger();
    EXPECT_EQ(seen, "frmexport 00002000-00002003");
}

} // namespace
} // namespace quillon::uitest
