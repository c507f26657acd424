// Tools -> Compare… and Load As… through their real widgets, and an ELF
// file dropped on the main window.
#include "base/SettingsStore.h"
#include "support/ElfFiles.h"
#include "support/LoaderFixture.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/tools/FrmCompare.h"
#include "ui/tools/FrmLoadAs.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/FrmMap.h"
#include "ui/views/HexViewArea.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/DifferenceMarks.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/LongWork.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace quillon::uitest {
namespace {

using test::IntelHexLine;

// One Intel HEX data record of 16 equal bytes, with its line end. Record(0x10, "22") fills 0x10 to
// 0x1F with 0x22. The pair must be two hex digits, or the data is not 16 bytes long.
std::string Record(unsigned address, const char* pair) {
    std::string data;
    for (int i = 0; i < 16; ++i) {
        data += pair;
    }
    return IntelHexLine(0, address, data) + "\n";
}

// Starts each test with an image of four records at 0x00 to 0x3F and a second file, b, that
// differs from it in three known ways. Byte 0x15 is AB instead of 22, 0x20 to 0x2F is missing, and
// 0x100 to 0x10F is extra. The expected rows, marks and F8 stops below all follow from these three
// ranges.
class CompareWindow : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        start();
        const std::string eof = ":00000001FF\n";
        state.LoadFilePath = dir.write("a.hex", Record(0x00, "11") + Record(0x10, "22") +
                                                    Record(0x20, "33") + Record(0x30, "44") + eof);
        LoadObjectFile(state, messages, state.Buffer.First, state.Buffer.Last, "a.hex");
        window->resetDump();
        // One byte changed, one record dropped, one added.
        b = QString::fromStdString(
            dir.write("b.hex", Record(0x00, "11") +
                                   IntelHexLine(0, 0x10, "2222222222AB" + std::string(20, '2')) +
                                   "\n" + Record(0x30, "44") + Record(0x100, "55") + eof));
    }

    // Goes through the menu action, as a user would. The window is not modal, so trigger returns
    // and the test can go on working with it and with the main window.
    ui::FrmCompare* openCompare() {
        child<QAction>("mnucompare")->trigger();
        auto* w = child<ui::FrmCompare>("frmcompare");
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // The compare runs inside the mouse click, so the table and the summary are complete when this
    // returns. It opens the window through openCompare, and a test that compares again can reuse
    // the returned window.
    ui::FrmCompare* compareWith(const QString& file) {
        ui::FrmCompare* w = openCompare();
        Find<QLineEdit>(w, "txtfile")->setText(file);
        QTest::mouseClick(Find<QPushButton>(w, "cmdcompare"), Qt::LeftButton);
        return w;
    }
    static QString cell(QTableView* t, int row, int column) {
        return t->model()->index(row, column).data().toString();
    }
    // The marks object is found among the main window's children and dereferenced at once, so the
    // window must have been started.
    ui::DifferenceMarks& marks() { return *window->findChild<ui::DifferenceMarks*>(); }

    test::TempDir dir;
    QString b;
};

// Compares positions among the menu's entries with separators left out, so a separator added
// between them does not break the test.
TEST_F(CompareWindow, ToolsMenuKeepsItsOrder) {
    QStringList names;
    for (QAction* a : child<QMenu>("mnutools")->actions()) {
        if (!a->isSeparator()) {
            names << a->objectName();
        }
    }
    const qsizetype checksum = names.indexOf("mnuchecksum");
    const qsizetype compare = names.indexOf("mnucompare");
    // A missing name has index -1. Without this check Compare at position 0 would pass as the
    // entry after a missing Checksum, since -1 + 1 is 0.
    ASSERT_GE(checksum, 0);
    // Export… sits between them where it is built.
    EXPECT_EQ(compare, checksum + 1 + (names.contains("mnuexport") ? 1 : 0));
    EXPECT_EQ(names.indexOf("mnuloadas"), compare + 1);
    EXPECT_EQ(child<QAction>("mnucompare")->text(), "C&ompare…");
    EXPECT_EQ(child<QAction>("mnuloadas")->text(), "&Load As…");
}

// Follows one compare from the table through a click on a row to the main window's dump and the
// Hex View, and checks that the image itself is not changed by it.
TEST_F(CompareWindow, ListsTheRangesAndTheSummaryAndLeavesTheImage) {
    ui::FrmCompare* w = compareWith(b);
    EXPECT_EQ(w->windowTitle(), "Compare");
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join('|');
    auto* table = Find<QTableView>(w, "tblcompare");
    ASSERT_EQ(table->model()->rowCount(), 3);
    const QString a = QString::fromStdString(state.LoadFilePath);
    EXPECT_EQ(
        (QStringList{cell(table, 0, 0), cell(table, 0, 1), cell(table, 0, 2), cell(table, 0, 3),
                     cell(table, 0, 4), cell(table, 0, 5), cell(table, 0, 6)}),
        (QStringList{"differ", "00000015", "00000015", "1", a + ":2", b + ":2", "22 / AB"}));
    EXPECT_EQ(cell(table, 1, 0), "only in the image");
    EXPECT_EQ(cell(table, 1, 5), "");
    EXPECT_EQ(cell(table, 2, 0), "only in the file");
    // The length is shown in decimal: 0x100 to 0x10F is 16 bytes.
    EXPECT_EQ(cell(table, 2, 3), "16");
    EXPECT_EQ(w->summaryText(), "b.hex: 1 byte differs in 1 range, 16 bytes only in the image, "
                                "16 bytes only in b.hex");
    // The image is still the one range 0x00 to 0x3F. Had the file been loaded into it, there would
    // be a second range at 0x100 and AB at 0x15.
    EXPECT_EQ(state.Written.Ranges().size(), 1U);
    EXPECT_EQ(state.Buffer.Bytes[0x15], 0x22);

    // A click shows the range in the dump and in the Hex View.
    child<QAction>("mnuhexview")->trigger();
    auto* hex = child<ui::FrmHexView>("frmhexview");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hex));
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // table. Row 2 is the range found only in the file, at 0x100.
    const QRect row = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(text("txteditaddr"), "00000100");
    EXPECT_TRUE(dumpLines().value(0).startsWith("00000100"));
    EXPECT_EQ(Find<ui::HexViewArea>(hex, "pichex")->selectionFirst(), 0x100);

    // A change of the image leaves the table as it was, and says so.
    EXPECT_FALSE(w->summaryText().contains("changed"));
    window->resetDump();
    // The new text is added at the end of the summary, and the results before it stay.
    EXPECT_TRUE(w->summaryText().endsWith("(the image has changed since: Compare again)"));

    // Kept for next time, in a section of their own.
    EXPECT_EQ(settings.Read(keys::CompareFile), b.toStdString());
    EXPECT_EQ(settings.Read(keys::CompareFirst), "00000000");
}

TEST_F(CompareWindow, MarksTheMapAndStepsTheHexViewWhileOpen) {
    // The range is widened to 0x10000 bytes, which 256 columns divide evenly, and the file is then
    // loaded again into the new image.
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
    state.LoadFilePath = dir.file("a.hex");
    LoadObjectFile(state, messages, state.Buffer.First, state.Buffer.Last, "a.hex");
    child<QAction>("mnumap")->trigger();
    auto* bar = Find<ui::MapBar>(child<ui::FrmMap>("frmmap"), "picmap");
    bar->setFixedWidth(256); // 0x100 bytes a column
    QApplication::processEvents();
    // Each call grabs the bar anew, so the colour is the one painted at that moment and not one
    // from before the compare.
    const auto colourAt = [bar](int x) { return bar->grab().toImage().pixelColor(x, 1); };
    EXPECT_EQ(colourAt(1), ui::MapBar::kBlank);

    ui::FrmCompare* w = compareWith(b);
    ASSERT_EQ(marks().ranges().size(), 3U);
    // Column 0 stands for 0x00 to 0xFF, which holds both the differing byte at 0x15 and the range
    // missing from the file at 0x20. The differing colour wins although it covers one byte against
    // sixteen. Column 1 starts at 0x100 and holds the range found only in the file.
    EXPECT_EQ(colourAt(0), ui::DifferenceMarks::kDiffer);
    EXPECT_EQ(colourAt(1), ui::DifferenceMarks::kOnlyInFile);
    EXPECT_EQ(colourAt(2), ui::MapBar::kBlank);

    child<QAction>("mnuhexview")->trigger();
    auto* hex = child<ui::FrmHexView>("frmhexview");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hex));
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    area->setFocus();
    // Each range selected whole; past the last F8 wraps to the first, and
    // Shift+F8 back, with Find's notes.
    std::vector<std::int64_t> seen;
    QStringList notes;
    const auto* note = Find<QLabel>(hex, "lblnote");
    // Four steps forward and two back. The fourth passes the last range and wraps to 0x15; the
    // fifth goes back from there and wraps to 0x100; the sixth reaches 0x20 without wrapping, so
    // its note is empty again.
    for (const auto& key : {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::NoModifier,
                            Qt::ShiftModifier, Qt::ShiftModifier}) {
        QTest::keyClick(area, Qt::Key_F8, key);
        seen.push_back(area->selectionFirst());
        // Looks for the range that begins where the selection does. Finding one shows that F8
        // stopped at a range's start, and its last address then shows that the selection covers
        // the whole range.
        const auto at = std::find_if(marks().ranges().begin(), marks().ranges().end(),
                                     [&](const Difference& d) { return d.first == seen.back(); });
        ASSERT_NE(at, marks().ranges().end());
        EXPECT_EQ(area->selectionLast(), at->last);
        notes << note->text();
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0x15, 0x20, 0x100, 0x15, 0x100, 0x20}));
    EXPECT_EQ(notes, (QStringList{"", "", "", "Wrapped to the image's start",
                                  "Wrapped to the image's end", ""}));

    // Closed, the marks go.
    w->close();
    // The marks are shared by the map and the Hex View, so closing the compare window has to empty
    // them and also have the map painted again.
    EXPECT_TRUE(marks().ranges().empty());
    EXPECT_EQ(colourAt(1), ui::MapBar::kBlank);
}

// A compare that runs long shows its progress with Cancel; cancelled (here
// by Escape), its load stops, and it lists nothing, marks nothing and says so.
TEST_F(CompareWindow, ALongCompareShowsProgressAndCanBeCancelled) {
    // 0 to FFFFFFF is 0x10000000 bytes, or 256 MiB, enough work for the progress dialog to come up
    // and be cancelled before the end.
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFFFFF"));
    // Marks the whole image as written without loading anything, so that the image side has data
    // over the full range.
    state.Written.MarkWritten(0, state.Buffer.Last, "test");
    const std::string big = dir.file("big.bin");
    {
        // Seeking to the last address and writing one byte gives a file of the full 256 MiB
        // without writing the rest. The bytes skipped read as zero.
        std::ofstream out(big, std::ios::binary);
        out.seekp(state.Buffer.Last);
        out.put('\x01');
    }
    // The delay is reached through a reference and outlives this test, so the old value is kept
    // and put back straight after the compare, before any check.
    const int showAfter = ui::LongWorkShowAfterMs();
    ui::LongWorkShowAfterMs() = 0;
    bool shown = false;
    QTimer hunt;
    // compareWith does not return until the compare has ended, so Escape has to come from a timer
    // that fires while the compare handles events. The object name keeps it from sending the key
    // to some other modal window.
    QObject::connect(&hunt, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress != nullptr && progress->objectName() == QStringLiteral("dlgprogress")) {
            shown = true;
            // Stopped before the key is sent, so that the timer cannot fire again while the dialog
            // closes and send a second Escape.
            hunt.stop();
            QTest::keyClick(progress, Qt::Key_Escape); // as Cancel does
        }
    });
    hunt.start(2);
    ui::FrmCompare* w = compareWith(QString::fromStdString(big));
    ui::LongWorkShowAfterMs() = showAfter;
    EXPECT_TRUE(shown);
    EXPECT_EQ(w->summaryText(), "Compare cancelled");
    EXPECT_EQ(Find<QTableView>(w, "tblcompare")->model()->rowCount(), 0);
    EXPECT_TRUE(marks().ranges().empty());
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join("|");
    // Cancelling must also take back the busy pointer, or the application would keep showing it
    // afterwards.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An empty image against a file that writes nothing in the window is no
// evidence of "identical"; what the compare's load noticed follows, as the
// status line tells it of a load.
TEST_F(CompareWindow, SaysNothingToCompareAndTellsTheLoadsNotes) {
    // Replaces the image that SetUp loaded with an empty one, so that neither side has data in the
    // first two cases.
    ASSERT_TRUE(state.NewImage(0, 0x7FFFF));
    window->resetDump();
    const std::string eof = ":00000001FF\n";
    const struct {
        const char* name;
        std::string text;
        const char* notes;
    } rows[] = {
        {"empty.hex", eof, "; no data"},
        {"high.hex", IntelHexLine(4, 0, "0009") + "\n" + Record(0x00, "66") + eof,
         "; 16 bytes at 00090000-0009000F outside the window 00000000-0007FFFF not loaded"},
    };
    // One window serves all the cases, so each summary must replace the one before it, notes
    // included.
    ui::FrmCompare* w = openCompare();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Find<QLineEdit>(w, "txtfile")
            ->setText(QString::fromStdString(dir.write(row.name, row.text)));
        QTest::mouseClick(Find<QPushButton>(w, "cmdcompare"), Qt::LeftButton);
        EXPECT_TRUE(messages.entries.empty()) << messages.texts().join('|').toStdString();
        // The file name is used twice in the sentence and the load's notes follow directly. In
        // high.hex the type 4 record sets the upper address half to 0009, so its 16 bytes fall at
        // 00090000 to 0009000F, above the window's end.
        EXPECT_EQ(w->summaryText(), QStringLiteral("%1: nothing to compare: neither the image nor "
                                                   "%1 has a written byte in 00000000-0007FFFF%2")
                                        .arg(QLatin1String(row.name), QLatin1String(row.notes)));
    }
    // A file that does write a byte is compared as before, its notes after.
    Find<QLineEdit>(w, "txtfile")
        ->setText(QString::fromStdString(dir.write(
            "some.hex", IntelHexLine(4, 0, "0009") + "\n" + Record(0x00, "66") +
                            IntelHexLine(4, 0, "0000") + "\n" + Record(0x10, "77") + eof)));
    // The second type 4 record sets the upper half back to 0000, so the 16 bytes of 77 land at
    // 0x10 inside the window. One byte in the window on either side is enough for a real
    // comparison, and the skipped bytes are still reported after it.
    QTest::mouseClick(Find<QPushButton>(w, "cmdcompare"), Qt::LeftButton);
    EXPECT_EQ(w->summaryText(), "some.hex: 0 bytes differ in 0 ranges, 0 bytes only in the image, "
                                "16 bytes only in some.hex; 16 bytes at 00090000-0009000F outside "
                                "the window 00000000-0007FFFF not loaded");
}

// Works through three failures in one window, clearing the messages in between so that each check
// sees just its own step's box.
TEST_F(CompareWindow, ChecksAsFileLoadAndReportsAFailedLoad) {
    ui::FrmCompare* w = compareWith("");
    EXPECT_EQ(messages.texts(), QStringList{"Select File Name!"});
    messages.clear();
    Find<QLineEdit>(w, "txtfile")->setText(b);
    QTest::keyClicks(Find<QLineEdit>(w, "txtfirst"), "");
    Find<QLineEdit>(w, "txtfirst")->setText("80000");
    // Enter in an address field starts the compare as the button does, and the address is checked
    // before the file is read.
    QTest::keyClick(Find<QLineEdit>(w, "txtfirst"), Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{"First Address Error!"});
    messages.clear();
    // A valid first address is put back, or the address check would stop the compare before it
    // tried to open the missing file.
    Find<QLineEdit>(w, "txtfirst")->setText("0");
    Find<QLineEdit>(w, "txtfile")->setText(QString::fromStdString(dir.file("missing.hex")));
    QTest::mouseClick(Find<QPushButton>(w, "cmdcompare"), Qt::LeftButton);
    ASSERT_EQ(messages.entries.size(), 1U);
    EXPECT_EQ(messages.entries[0].message.kind, MessageKind::ReadError);
    EXPECT_EQ(Find<QTableView>(w, "tblcompare")->model()->rowCount(), 0);
}

// Builds a small ELF file with the binutils programs and skips its tests where they are not
// installed. The .text bytes 1 to 4 lie at 0x100. The .data bytes 5 and 6 run at 0x4000 in RAM but
// are stored in FLASH right after .text, at 0x104. SetUp starts the main window, which open needs
// as the dialog's parent.
class LoadElfDialog : public ::testing::Test, public DialogFixture<ui::FrmLoadAs> {
  protected:
    void SetUp() override {
        if (!test::HaveElfTools()) {
            GTEST_SKIP() << "as, ld and objcopy (package binutils) are not on PATH";
        }
        ClearStoredSettings();
        start();
        elf = QString::fromStdString(test::BuildElf(dir, "app.elf", R"(
.text
.byte 1,2,3,4
.data
.byte 5,6
)",
                                                    R"(
MEMORY { FLASH : ORIGIN = 0x100, LENGTH = 0x100
         RAM : ORIGIN = 0x4000, LENGTH = 0x100 }
SECTIONS { .text : { *(.text) } > FLASH
           .data : { *(.data) } > RAM AT > FLASH }
)",
                                                    32));
        ASSERT_FALSE(elf.isEmpty());
    }
    test::TempDir dir;
    QString elf;
};

// Loads with an offset and then opens the dialog a second time to see that the choices were kept.
TEST_F(LoadElfDialog, LoadsTheSectionsWithTheWindowAndOffset) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "Load As");
    EXPECT_EQ(Find<QComboBox>(dialog.get(), "cmbformat")->currentText(), "ELF");
    EXPECT_TRUE(button("cmdload")->isDefault());
    field("txtfile")->setText(elf);
    Find<QCheckBox>(dialog.get(), "chkoffset")->setChecked(true);
    // The offset field takes what File Load's takes.
    field("txtoffset")->clear();
    // The letter x is refused while typing, so "-x10" leaves "-10". Keys are sent one by one
    // because setText would put the text in without going through the field's input check.
    QTest::keyClicks(field("txtoffset"), "-x10");
    EXPECT_EQ(field("txtoffset")->text(), "-10");
    QTest::mouseClick(button("cmdload"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The offset is hexadecimal: 0x100 - 0x10 is 0xF0 for .text, and 0x104 - 0x10 is 0xF4 for
    // .data, so its second byte, 6, is at 0xF5. The sections go to their load addresses, not to
    // 0x4000 where .data runs.
    EXPECT_EQ(state.Buffer.Bytes[0xF0], 1);
    EXPECT_EQ(state.Buffer.Bytes[0xF5], 6);
    // A loaded section's source is named by the file's path, a space and the section's name.
    EXPECT_EQ(state.Written.Source(state.Written.Ranges()[0].source).name,
              elf.toStdString() + " .text");
    EXPECT_EQ(text("Text1"), "app.elf");
    EXPECT_EQ(settings.Read(keys::LoadAsFile), elf.toStdString());
    EXPECT_EQ(settings.Read(keys::LoadAsOffsetOn), "1");
    EXPECT_EQ(settings.Read(keys::LoadAsFormat), "ELF");

    // Opened again, it shows what it loaded.
    open();
    // open makes a new dialog object, so these texts come from what the load stored and not from
    // the old widgets.
    EXPECT_EQ(field("txtfile")->text(), elf);
    EXPECT_EQ(field("txtoffset")->text(), "-10");
    EXPECT_TRUE(field("txtoffset")->isVisible());
}

// The file is valid Intel HEX, but the dialog's chosen format is ELF, so the load must fail with a
// format error instead of falling back to another format. The dialog stays up for another try and
// the image stays empty.
TEST_F(LoadElfDialog, AFileThatIsNoElfFileFailsAndStaysOpen) {
    open();
    field("txtfile")->setText(QString::fromStdString(dir.write("a.hex", ":00000001FF\n")));
    QTest::keyClick(field("txtfile"), Qt::Key_Return);
    ASSERT_EQ(messages.entries.size(), 1U);
    EXPECT_EQ(messages.entries[0].message.kind, MessageKind::FormatError);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(state.Written.Ranges().empty());
    EXPECT_EQ(settings.Read(keys::LoadAsFile), "");
}

// Compare takes the linker's file by its sections when told to.
TEST_F(LoadElfDialog, CompareReadsAnElfFileWhenTicked) {
    // No offset is ticked here, so the image holds the sections at their own load addresses, where
    // the compare's load will place them too.
    open();
    field("txtfile")->setText(elf);
    QTest::mouseClick(button("cmdload"), Qt::LeftButton);
    ASSERT_EQ(messages.texts(), QStringList{"Load Complete!"});
    window->openCompare();
    auto* compare = child<ui::FrmCompare>("frmcompare");
    auto* format = Find<QComboBox>(compare, "cmbformat");
    // The file's first bytes pick the format.
    Find<QLineEdit>(compare, "txtfile")->setText(elf);
    // Setting the path is enough to switch the format; nothing has been compared yet.
    EXPECT_EQ(format->currentText(), "ELF");
    QTest::mouseClick(Find<QPushButton>(compare, "cmdcompare"), Qt::LeftButton);
    EXPECT_EQ(compare->summaryText(), "app.elf: identical");
    // Overrides the format picked from the contents. The same file is then read raw, headers and
    // all, and no longer matches the loaded sections.
    format->setCurrentText("By name and content");
    QTest::mouseClick(Find<QPushButton>(compare, "cmdcompare"), Qt::LeftButton);
    EXPECT_NE(compare->summaryText(), "app.elf: identical") << "loaded raw by the rule";
    EXPECT_EQ(settings.Read(keys::CompareFormat), "");
}

// Tests the two halves of a drop apart: ChooseDrop decides from the file which dialog fits, and
// OpenDrop opens it.
TEST_F(LoadElfDialog, ADroppedElfFileOpensLoadElfWithItPicked) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(elf)});
    EXPECT_EQ(ui::ChooseDrop(data).opens, ui::DropChoice::Opens::LoadAs);
    EXPECT_EQ(ui::ChooseDrop(data).format, LoadFormat::Elf);
    // The name ends in .elf but the content is one byte short of the four that begin an ELF file,
    // so the choice goes by content. The literal is split because E is a hex digit and would
    // otherwise be read as part of the \x escape.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.write("x.elf", "\x7F"
                                                                                "EL")))});
    EXPECT_EQ(ui::ChooseDrop(data).opens, ui::DropChoice::Opens::FileLoad);

    QStringList seen;
    // While the runner is in scope, the callback is handed the dialog in place of a user working
    // with it. It notes the dialog's name, file and focus, and returns Rejected as if the user had
    // left without loading.
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        seen << opened.objectName() << Find<QLineEdit>(&opened, "txtfile")->text()
             << (opened.focusWidget() != nullptr ? opened.focusWidget()->objectName() : "");
        return static_cast<int>(QDialog::Rejected);
    });
    ui::OpenDrop(context(), {ui::DropChoice::Opens::LoadAs, elf, LoadFormat::Elf});
    // The path is already filled in and the focus is on the Load button, so the user has only to
    // confirm.
    EXPECT_EQ(seen, (QStringList{"frmloadas", elf, "cmdload"}));
    EXPECT_TRUE(state.Written.Ranges().empty()) << "nothing loads until Load";
}

} // namespace
} // namespace quillon::uitest
