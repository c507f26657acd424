// The Hex View's caret, jumps, Find, inspector and selection menu through
// the real window, and the caret's rules on their own.
#include "support/BusyProbe.h"
#include "support/UiTestHelpers.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/HexCaret.h"
#include "ui/views/HexViewArea.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace quillon::uitest {
namespace {

using ui::CaretMove;

// Checks the caret arithmetic by itself with a table of moves, then the Hex View in the real main
// window with keys, mouse, buttons and the context menu. Window tests call openHex() before they
// touch the hex or area pointers, which it sets. Tests that need content put bytes into the shared
// buffer and mark them written, then have the main window reset its dump before the view opens.
// Results are read from the area's caret and selection, the note and status labels, the clipboard
// and the stored settings.
struct CaretCase {
    const char* name;
    std::int64_t from;
    CaretMove move;
    std::int64_t to;
};

// An image at 00000005-00000104 (rows from 00000000), pages of 4 rows.
class CaretRules : public ::testing::TestWithParam<CaretCase> {};

TEST_P(CaretRules, MoveWithinTheImage) {
    const CaretCase& c = GetParam();
    // The arguments after the move are the image's first and last address and the rows in a page.
    EXPECT_EQ(ui::MoveCaret(c.from, c.move, 0x05, 0x104, 4), c.to);
}

// A target outside the image is pulled to its nearest end: Up from 12 gives 02, which becomes 05;
// Down from FA gives 10A, which becomes 104. A page is 4 * 16 = 40 hex, so PageDown from 10
// reaches 50 and PageUp from 30 falls below the start. Row moves work on multiples of 16: 2B lies
// in 20-2F.
INSTANTIATE_TEST_SUITE_P(
    Keys, CaretRules,
    ::testing::Values(CaretCase{"left_at_first", 0x05, CaretMove::Left, 0x05},
                      CaretCase{"right", 0x05, CaretMove::Right, 0x06},
                      CaretCase{"right_at_last", 0x104, CaretMove::Right, 0x104},
                      CaretCase{"up_into_blank_row_start", 0x12, CaretMove::Up, 0x05},
                      CaretCase{"up", 0x25, CaretMove::Up, 0x15},
                      CaretCase{"down_past_end", 0xFA, CaretMove::Down, 0x104},
                      CaretCase{"page_down", 0x10, CaretMove::PageDown, 0x50},
                      CaretCase{"page_up_past_start", 0x30, CaretMove::PageUp, 0x05},
                      CaretCase{"home_of_first_row", 0x0A, CaretMove::RowStart, 0x05},
                      CaretCase{"home", 0x2B, CaretMove::RowStart, 0x20},
                      CaretCase{"end", 0x2B, CaretMove::RowEnd, 0x2F},
                      CaretCase{"end_of_last_row", 0x101, CaretMove::RowEnd, 0x104},
                      CaretCase{"image_start", 0x80, CaretMove::ImageStart, 0x05},
                      CaretCase{"image_end", 0x80, CaretMove::ImageEnd, 0x104}),
    [](const auto& row) { return std::string(row.param.name); });

class HexView : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        start();
    }
    // Waits until the window is exposed and active before giving the area the focus, since
    // hasFocus() is true only in the active window. A failed ASSERT returns from this helper but
    // not from the test that called it.
    void openHex() {
        child<QAction>("mnuhexview")->trigger();
        hex = child<ui::FrmHexView>("frmhexview");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hex));
        hex->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(hex));
        area = Find<ui::HexViewArea>(hex, "pichex");
        area->setFocus();
    }
    // Sends the key straight to the area, whichever widget has the focus, so F3 works here even
    // after typing in the find field.
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(area, static_cast<Qt::Key>(k), mods);
    }
    QString note() { return Find<QLabel>(hex, "lblnote")->text(); }
    // Index 0 is hex pairs and 1 is text. This fills in the search without starting it.
    void findText(const QString& what, bool text = false) {
        Find<QComboBox>(hex, "cbofindtype")->setCurrentIndex(text ? 1 : 0);
        Find<QLineEdit>(hex, "txtfind")->setText(what);
    }
    // Writes the bytes and marks them as written under a source of their own. at ends one past the
    // last byte, so the range is first to at - 1; an empty list would give a last address below
    // the first. The windows are not told, which is why callers reset the dump afterwards.
    void putBytes(std::int64_t at, std::initializer_list<std::uint8_t> bytes, const char* source) {
        const std::int64_t first = at;
        for (std::uint8_t b : bytes) {
            *state.Buffer.At(at++) = b;
        }
        state.Written.MarkWritten(first, at - 1, state.Written.AddSource(SourceKind::Fill, source));
    }

    // Both are null until openHex() runs. The area belongs to the window and goes when the window
    // is deleted.
    ui::FrmHexView* hex = nullptr;
    ui::HexViewArea* area = nullptr;
};

TEST_F(HexView, RowsStartAtSixteenAndKeysMoveTheCaret) {
    ASSERT_TRUE(setRangeThroughDialog("5", "FFFF"));
    openHex();
    // The image starts at 5, but rows start at multiples of 16, so the first row is the one from 0
    // and its first five cells stay blank.
    EXPECT_EQ(area->rowBase(), 0);
    EXPECT_EQ(area->topAddress(), 0);
    // 00000005 sits in the sixth column of the first row.
    EXPECT_TRUE(area->byteRect(4).isEmpty());
    EXPECT_EQ(area->byteRect(5).top(), area->byteRect(0xF).top());
    EXPECT_LT(area->byteRect(5).left(), area->byteRect(6).left());
    // 15 is 16 bytes after 5: one row down, same column.
    EXPECT_EQ(area->byteRect(0x15).left(), area->byteRect(5).left());
    EXPECT_EQ(area->caret(), 5);

    key(Qt::Key_Right);
    key(Qt::Key_Down);
    // Right goes from 5 to 6, then Down adds 16.
    EXPECT_EQ(area->caret(), 0x16);
    // Shift keeps 16 as the fixed end while the caret goes to the row's end at 1F: 0A, or 10,
    // bytes.
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(area->selectionFirst(), 0x16);
    EXPECT_EQ(area->selectionLast(), 0x1F);
    EXPECT_EQ(Find<QLabel>(hex, "lblstatus")->text(),
              "Caret 0000001F   Selection 00000016-0000001F   Size 0000000A (10)");
    key(Qt::Key_Home);
    EXPECT_EQ(area->selectionFirst(), 0x10);
    EXPECT_EQ(area->selectionLast(), 0x10) << "without Shift the selection goes";

    // Paging and the image's ends keep the caret in sight.
    key(Qt::Key_PageDown);
    EXPECT_EQ(area->caret(), 0x10 + std::int64_t{area->visibleRows()} * 16);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(area->caret(), 0xFFFF);
    EXPECT_FALSE(area->byteRect(0xFFFF).isEmpty());
    // The caret was at the image's last byte, so this selects backwards; selectionFirst() is still
    // the lower address.
    key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(area->selectionFirst(), 5);
    EXPECT_EQ(area->selectionLast(), 0xFFFF);
    EXPECT_EQ(area->topAddress(), 0);

    // Clicking a byte moves the caret; Shift+click selects up to it.
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->byteRect(0x23).center());
    EXPECT_EQ(area->caret(), 0x23);
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      area->byteRect(0x31).center());
    EXPECT_EQ(area->selectionFirst(), 0x23);
    EXPECT_EQ(area->selectionLast(), 0x31);
}

TEST_F(HexView, DraggingPastTheBottomScrollsAndSelects) {
    openHex();
    const QPoint start = area->byteRect(0x10).center();
    QTest::mousePress(area->viewport(), Qt::LeftButton, {}, start);
    // A move to 20 pixels below the viewport. For a move event the changed button is NoButton, and
    // the held one goes in the next argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), area->viewport()->height() + 20),
                     QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &move);
    // Read after the move, so the three further rows must come from scrolling that goes on with no
    // new mouse event.
    const int top = area->verticalScrollBar()->value();
    // The scroll goes on while the button is held there.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return area->verticalScrollBar()->value() >= top + 3; }, 2000))
        << "held buttons: QApplication::mouseButtons() must see the press";
    // The button is released back at the starting point, yet the selection must keep the rows
    // gained by scrolling.
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, {}, start);
    EXPECT_EQ(area->selectionFirst(), 0x10);
    EXPECT_GT(area->selectionLast(), 0x10 + std::int64_t{area->visibleRows()} * 16);
}

TEST_F(HexView, JumpsGoFromRangeToRange) {
    putBytes(0x100, {1}, "one byte");
    putBytes(0x2000, {2, 2, 2, 2}, "block");
    putBytes(0x7FFF0, {3}, "last");
    // The bytes went in behind the main window's back; this brings it up to date before the view
    // opens.
    window->resetDump();
    openHex();
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(area->caret(), 0x100);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(area->caret(), 0x2000);
    EXPECT_FALSE(area->byteRect(0x2000).isEmpty()) << "shown";
    QTest::mouseClick(Find<QPushButton>(hex, "cmdnextrange"), Qt::LeftButton);
    EXPECT_EQ(area->caret(), 0x7FFF0);
    // There is no range after the last one, so the caret stays and the note gives the reason.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(area->caret(), 0x7FFF0);
    EXPECT_EQ(note(), "No written range after 0007FFF0");
    // Back: from inside a range to its start first.
    area->select(0x2002, 0x2002);
    key(Qt::Key_Up, Qt::ControlModifier);
    // The block covers 2000-2003, so from 2002 its own start comes first; the next step back goes
    // to the range before it.
    EXPECT_EQ(area->caret(), 0x2000);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdprevrange"), Qt::LeftButton);
    EXPECT_EQ(area->caret(), 0x100);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(note(), "No written range before 00000100");
}

TEST_F(HexView, FindSelectsMatchesGoesOnAndWraps) {
    putBytes(0x100, {0xDE, 0xAD, 0xBE, 0xEF}, "a");
    putBytes(0x4000, {0xDE, 0x00, 0xBE, 0xEF}, "b");
    putBytes(0x6000, {'B', 'o', 'o', 'T'}, "c");
    window->resetDump();
    openHex();
    QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
    auto* field = Find<QLineEdit>(hex, "txtfind");
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "de??beEF");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(area->selectionFirst(), 0x100);
    EXPECT_EQ(area->selectionLast(), 0x103);
    EXPECT_FALSE(area->byteRect(0x100).isEmpty());
    key(Qt::Key_F3);
    EXPECT_EQ(area->selectionFirst(), 0x4000);
    EXPECT_FALSE(area->byteRect(0x4000).isEmpty()) << "the match is scrolled into sight";
    EXPECT_EQ(note(), "");
    // 4000 holds the last match, so the search goes on from the image's start and says so.
    key(Qt::Key_F3);
    EXPECT_EQ(area->selectionFirst(), 0x100);
    EXPECT_EQ(note(), "Wrapped to the image's start");
    // Backwards from 100 there is nothing earlier, so it wraps the other way, to 4000.
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(area->selectionFirst(), 0x4000);
    EXPECT_EQ(note(), "Wrapped to the image's end");

    // Text, either case unless asked; only written bytes when asked.
    findText("boot", true);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    // The stored bytes are "BooT", found by "boot" while case is ignored; once the case box is
    // ticked, the same search must fail.
    EXPECT_EQ(area->selectionFirst(), 0x6000);
    Find<QCheckBox>(hex, "chkfindcase")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    EXPECT_EQ(note(), "Not found: boot");
    // Blank bytes read as FF, so the image is full of FF FF, but none of the written ranges
    // contains it.
    findText("FF FF");
    Find<QCheckBox>(hex, "chkfindwritten")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    EXPECT_EQ(note(), "Not found: FF FF");
    // A search without a hit is reported in the note and not in a message box.
    EXPECT_TRUE(messages.texts().isEmpty());
    // The note is about where the caret was: it goes when the caret moves.
    key(Qt::Key_Right);
    EXPECT_EQ(note(), "");

    // Ctrl+Home in the find type box goes to the image's start, and leaves
    // the choice as it is.
    auto* type = Find<QComboBox>(hex, "cbofindtype");
    // A combo box would itself take Ctrl+Home and Ctrl+End to move to its first or last item. Home
    // is tried from index 1 and End from index 0, so such a move would change the index.
    type->setCurrentIndex(1);
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(type->currentIndex(), 1);
    EXPECT_EQ(area->caret(), state.Buffer.First);
    type->setCurrentIndex(0);
    QTest::keyClick(type, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(area->caret(), state.Buffer.Last);

    const std::vector<std::string>& w = settings.writes;
    // Both ticks are stored by the searches and clicks above, with the window still open.
    EXPECT_NE(std::find(w.begin(), w.end(), "View/HexFindWritten=1"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "View/HexFindCase=1"), w.end());
}

TEST_F(HexView, FindRefusesPatternsItCannotRead) {
    openHex();
    findText("DE ?F");
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    findText("");
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    findText(QStringLiteral("Gr\u00FC\u00DFe"), true);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdfindnext"), Qt::LeftButton);
    // Positions count from 1: in "DE ?F" the lone ? is the fourth character, after D, E and the
    // space, and the ü is the third of its word. The three messages come in the order of the three
    // searches.
    EXPECT_EQ(
        messages.texts(),
        (QStringList{"Hex pairs or ?? expected at character 4 of \"DE ?F\".",
                     "Enter the bytes to find, as hex pairs (?? for any byte).",
                     "Only ASCII text can be found: character 3 of \"Gr\u00FC\u00DFe\" is not."}));
    EXPECT_EQ(area->caret(), state.Buffer.First) << "nothing moved";
}

TEST_F(HexView, InspectorFollowsTheCaretAndStaysHiddenOnceHidden) {
    // The last four bytes of the image, so that wider values run out of room.
    putBytes(0x7FFFC, {0x78, 0x56, 0x34, 0x12}, "word");
    window->resetDump();
    openHex();
    auto* inspector = Find<QWidget>(hex, "grpinspector");
    EXPECT_TRUE(inspector->isVisible());
    const auto value = [&](const char* name) { return Find<QLabel>(inspector, name)->text(); };
    area->showAddress(0x7FFFC);
    EXPECT_EQ(value("lblinsat"), "0007FFFC");
    // 78 56 34 12 is 0x12345678 read little endian, or 305419896, and 0x78563412 read big endian,
    // or 2018915346. A 64-bit value needs eight bytes and four are left, so it shows a dash.
    EXPECT_EQ(value("lblinsu32le"), "305419896");
    EXPECT_EQ(value("lblinsu32be"), "2018915346");
    EXPECT_EQ(value("lblinsu64le"), "-") << "past the image's end";
    // From 7FFFD three bytes remain: enough for a 16-bit value, one short for a 32-bit one.
    key(Qt::Key_Right);
    EXPECT_EQ(value("lblinshex"), "56");
    EXPECT_EQ(value("lblinsu16be"), "22068"); // 0x5634
    EXPECT_EQ(value("lblinsu32le"), "-");

    Find<QCheckBox>(hex, "chkinspector")->click();
    EXPECT_FALSE(inspector->isVisible());
    hex->close();
    // Deleted by hand so that the lookup in openHex() cannot find the old window. The new one then
    // has to get the hidden state from the stored settings. hex dangles until openHex() sets it
    // again.
    delete hex;
    openHex();
    EXPECT_FALSE(Find<QCheckBox>(hex, "chkinspector")->isChecked());
    EXPECT_FALSE(Find<QWidget>(hex, "grpinspector")->isVisible());
}

TEST_F(HexView, SelectionMenuCopiesAndOpensChecksumAndExportWithTheRange) {
    openHex();
    area->select(0x10, 0x2F);
    // Built while 10-2F is selected, the range that the menu's actions hand on.
    QMenu* menu = hex->buildContextMenu();
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << a->text();
    }
    EXPECT_EQ(items, (QStringList{"Copy", "Checksum of Selection…", "Export Selection…",
                                  "Patch Selection…", "Clear Range"}));
    // Emptied first, so text left by something else cannot pass for the copied selection.
    QApplication::clipboard()->clear();
    Find<QAction>(menu, "mnuhexcopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), area->selectionHex());

    QString range;
    // Reads the range from the opened dialog's fields and ends it at once. The field names differ
    // between dialogs: Text1 and Text2 for the checksum, Text2 and Text3 for the export, Text3 and
    // Text4 for a pattern's range.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        range = dialog.objectName() + " " + Find<QLineEdit>(&dialog, "Text1")->text() + "-" +
                Find<QLineEdit>(&dialog, "Text2")->text();
        return 0;
    });
    Find<QAction>(menu, "mnuhexchecksum")->trigger();
    EXPECT_EQ(range, "frmchecksum 00000010-0000002F");
    QString exported;
    // The earlier runner is still in scope, so the checks need the newest one to receive the
    // dialog; otherwise this string would stay empty.
    ui::ScopedModalRunner exportRunner([&](QDialog& dialog) {
        exported = dialog.objectName() + " " + Find<QLineEdit>(&dialog, "Text2")->text() + "-" +
                   Find<QLineEdit>(&dialog, "Text3")->text();
        return 0;
    });
    Find<QAction>(menu, "mnuhexexport")->trigger();
    EXPECT_EQ(exported, "frmexport 00000010-0000002F");
    // Patch at the selection's first address, the selection as a pattern's range.
    QString patch;
    ui::ScopedModalRunner patchRunner([&](QDialog& dialog) {
        patch = dialog.objectName() + " " + Find<QLineEdit>(&dialog, "Text1")->text() + " " +
                Find<QLineEdit>(&dialog, "Text3")->text() + "-" +
                Find<QLineEdit>(&dialog, "Text4")->text();
        return 0;
    });
    Find<QAction>(menu, "mnuhexpatch")->trigger();
    EXPECT_EQ(patch, "frmpatch 00000010 00000010-0000002F");
    menu->close();
}

TEST_F(HexView, CopyingALargeSelectionShowsTheBusyState) {
    openHex();
    area->select(0, 0x7FFFF);
    // The probe has to be in place before the click, since it records the changes of the area
    // while the copy runs.
    BusyProbe probe({area});
    Find<QPushButton>(hex, "cmdcopy")->click();
    // The area is disabled while the copy is busy and enabled again afterwards, once each.
    EXPECT_EQ(probe.changes, (QStringList{"pichex off busy", "pichex on"}));
    // Every byte gives two digits and a separator, and the last one has no separator: 524288 * 3 -
    // 1 = 1572863 characters.
    EXPECT_EQ(QApplication::clipboard()->text().size(), 0x80000 * 3 - 1);
}

} // namespace
} // namespace quillon::uitest
