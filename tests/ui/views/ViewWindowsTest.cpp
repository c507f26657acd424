// The View menu's windows through their real widgets: the Memory Map's bar,
// tables and Fill Gaps, the Hex View's Go To and copying, and a file dropped
// on the main window.
#include "base/SettingsStore.h"
#include "sums/FillGaps.h"
#include "support/LoaderFixture.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/FrmMap.h"
#include "ui/views/HexViewArea.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>

namespace quillon::uitest {
namespace {

using test::IntelHexLine;

// Drives the Memory Map, the Hex View and file drops through a real main window, finding widgets
// by object name and reading back table models, labels, pixels, recorded messages and the shared
// state. Bytes reach the image through the loader, a block store or direct marks on state.Written,
// and the windows then show them. A map that is already open must hear of such a change, through
// resetDump() or its own refresh(), before its tables are read. Tests that name bar columns first
// set an image range whose size makes the column arithmetic simple, then fix the bar at 256
// columns. The dialogs run inside ScopedModalRunner callbacks, so a runner has to be in place
// before the click or drop that opens one.
class ViewWindows : public ::testing::Test, public MainWindowFixture {
  protected:
    // The stored settings go before the window starts, so that no geometry or address range left
    // by an earlier test can shape this one.
    void SetUp() override {
        ClearStoredSettings();
        start();
    }

    // A load of hex text through the loader, reported as the dialog does.
    void LoadText(const char* name, const std::string& text) {
        state.LoadFilePath = dir.write(name, text);
        state.LoadOffset = 0;
        LoadObjectFile(state, messages, state.Buffer.First, state.Buffer.Last, name);
        window->resetDump();
    }

    // The wait is checked with EXPECT and not ASSERT because a failing ASSERT returns without a
    // value, which only a void function can do. Waiting for exposure matters to the tests that go
    // on to grab pixels or send mouse events.
    ui::FrmMap* openMap() {
        child<QAction>("mnumap")->trigger();
        auto* map = child<ui::FrmMap>("frmmap");
        EXPECT_TRUE(QTest::qWaitForWindowExposed(map));
        return map;
    }
    ui::FrmHexView* openHex() {
        child<QAction>("mnuhexview")->trigger();
        auto* hex = child<ui::FrmHexView>("frmhexview");
        EXPECT_TRUE(QTest::qWaitForWindowExposed(hex));
        return hex;
    }
    // The bar at a known width: 0x10000 bytes over 256 columns.
    ui::MapBar* bar(ui::FrmMap* map) {
        auto* b = Find<ui::MapBar>(map, "picmap");
        // The new width takes effect in the layout only when events are processed; a grab or click
        // before that could still meet the old width. In a 0-FFFF image a column is then address
        // >> 8, so 8000 is column 128.
        b->setFixedWidth(256);
        QApplication::processEvents();
        return b;
    }
    // Written ranges fill the bar's height, overlaps its lower half.
    static QColor colourAt(QWidget* w, int x, bool lower = false) {
        // Row 1 samples the upper half and height - 2 the lower one, each a pixel clear of the
        // outermost row. The x is an index into the grabbed image, so it equals a widget column at
        // a device pixel ratio of 1.
        return w->grab().toImage().pixelColor(x, lower ? w->height() - 2 : 1);
    }
    static QString cell(QTableView* t, int row, int column) {
        // Reads the model's display text and not the painted cell, so eliding or scrolling in the
        // view cannot change the result.
        return t->model()->index(row, column).data().toString();
    }

    test::TempDir dir;
};

TEST_F(ViewWindows, ViewMenuSitsBetweenSetUpAndHelp) {
    QStringList titles;
    for (QAction* a : window->menuBar()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"File(&F)", "Edit(&E)", "Set Up(&S)", "View(&V)", "Tools(&T)",
                                   "Help(&H)"}));
    auto* view = child<QMenu>("mnuview");
    ASSERT_EQ(view->actions().size(), 2);
    // Comparing pointers proves that the menu entry is the very action openMap() triggers, not
    // another one with the same text.
    EXPECT_EQ(view->actions()[0], child<QAction>("mnumap"));
    EXPECT_EQ(view->actions()[0]->text(), "&Memory Map");
    EXPECT_EQ(view->actions()[1]->text(), "&Hex View");

    ui::FrmMap* map = openMap();
    ui::FrmHexView* hex = openHex();
    EXPECT_EQ(map->windowTitle(), "Memory Map");
    EXPECT_EQ(hex->windowTitle(), "Hex View");
    EXPECT_FALSE(map->isModal());
    EXPECT_TRUE(hex->isVisible());
    // They go with the main window.
    window->close();
    // Both pointers are read after the main window has closed, so closing has to hide these
    // windows and must not delete them.
    EXPECT_FALSE(map->isVisible());
    EXPECT_FALSE(hex->isVisible());
}

TEST_F(ViewWindows, BarColoursRangesAndOverlapsWhereTheyLie) {
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
    // One byte at 8000 (column 128), 00-FF from a second file over the first
    // at 1000-10FF (columns 16; the bytes differ: an overlap).
    LoadText("a.hex", IntelHexLine(0, 0x8000, "01") + "\n" + IntelHexLine(0, 0x1000, "00") + "\n");
    LoadText("b.hex", IntelHexLine(0, 0x1000, "11") + "\n" + IntelHexLine(0, 0xF000, "11") + "\n");
    ui::FrmMap* map = openMap();
    ui::MapBar* b = bar(map);
    EXPECT_EQ(colourAt(b, 128), ui::MapBar::kWritten);
    // Blank columns on both sides show that a single byte is painted exactly one column wide,
    // although it is only 1/256 of what the column stands for.
    EXPECT_EQ(colourAt(b, 127), ui::MapBar::kBlank);
    EXPECT_EQ(colourAt(b, 129), ui::MapBar::kBlank);
    EXPECT_EQ(colourAt(b, 16), ui::MapBar::kWritten);
    EXPECT_EQ(colourAt(b, 16, true), ui::MapBar::kOverlap);
    EXPECT_EQ(colourAt(b, 128, true), ui::MapBar::kWritten);
    EXPECT_EQ(colourAt(b, 240), ui::MapBar::kWritten);
    // The tip starts with the range as two eight-digit addresses and a dash, which is 17
    // characters.
    EXPECT_EQ(b->toolTipAt(128).left(17), "00008000-00008000");
    EXPECT_TRUE(b->toolTipAt(128).contains("a.hex line 1"));
    EXPECT_TRUE(b->toolTipAt(16).contains("Overlap"));
    EXPECT_EQ(b->toolTipAt(200), "");

    auto* ranges = Find<QTableView>(map, "tblranges");
    // The rows come in address order and not in load order: 1000 from b.hex, 8000 from a.hex, then
    // F000 from b.hex.
    ASSERT_EQ(ranges->model()->rowCount(), 3);
    EXPECT_EQ(cell(ranges, 0, 0), "00001000");
    EXPECT_EQ(cell(ranges, 0, 4), "b.hex line 1");
    EXPECT_EQ(cell(ranges, 1, 0), "00008000");
    EXPECT_EQ(cell(ranges, 2, 2), "00000001");
    EXPECT_EQ(cell(ranges, 2, 3), "1");
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    ASSERT_EQ(overlaps->model()->rowCount(), 1);
    EXPECT_EQ(cell(overlaps, 0, 2), "b.hex line 1");
    // Column 2 names the source that wrote last and column 3 the one whose byte it replaced; 1000
    // was on the second line of a.hex.
    EXPECT_EQ(cell(overlaps, 0, 3), "a.hex line 2");
    // Three bytes of 65,536 are about 0.0046 percent, which two decimals show as 0.00.
    EXPECT_EQ(Find<QLabel>(map, "lblsummary")->text(),
              "3 ranges, 3 bytes written (0.00% of the image), 1 overlap");
}

// The bar shows what each range and overlap painted on its own would show,
// however many share a column: ranges four to a column, two sources meeting
// at a column's edge, and overlaps found out of address order.
TEST_F(ViewWindows, BarShowsScatteredRangesAsEachPaintedAlone) {
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
    WrittenRanges& written = state.Written;
    const SourceId one = written.AddSource(SourceKind::Fill, "one");
    const SourceId two = written.AddSource(SourceKind::Fill, "two");
    // A step of 40 hex puts four one-byte ranges into each 100-byte column, so columns 0 to 31 are
    // all written although most of their bytes are not.
    for (std::int64_t a = 0; a < 0x2000; a += 0x40) {
        written.MarkWritten(a, a, one);
    }
    // These two ranges touch at 40FF/4100, the edge between columns 64 and 65, and have different
    // sources. The second ends at 4180, inside column 65, so column 66 must stay blank.
    written.MarkWritten(0x4080, 0x40FF, one);
    written.MarkWritten(0x4100, 0x4180, two);
    // Steps of 200 hex fill every second column from 128 on and leave the one between blank. Bit
    // 200 alternates with each step, so the sources alternate too: 8010 is from two, 8210 from
    // one.
    for (std::int64_t a = 0x8010; a < 0x10000; a += 0x200) {
        written.MarkWritten(a, a, (a & 0x200) != 0 ? one : two);
    }
    // The addresses are deliberately unsorted. Each becomes one overlap when b.hex loads over
    // a.hex, in the order of the lines, at columns 96, 48, 49 and 40.
    const std::string lines[] = {"6000", "3000", "3100", "2800"};
    std::string first;
    std::string second;
    for (const std::string& at : lines) {
        const auto address = static_cast<unsigned>(std::stoul(at, nullptr, 16));
        first += IntelHexLine(0, address, "00") + "\n";
        second += IntelHexLine(0, address, "11") + "\n";
    }
    LoadText("a.hex", first);
    LoadText("b.hex", second);
    ASSERT_EQ(written.Overlaps().size(), 4U);
    // Guards the premise of the test: the overlaps are kept in the order they were found, so the
    // bar cannot count on ascending addresses when it paints them.
    ASSERT_EQ(written.Overlaps().front().first, 0x6000);

    ui::MapBar* b = bar(openMap());
    // The reference picture, painted the slow way with one rectangle for each range and overlap. A
    // new QImage has undefined pixels, so the blank fill has to come first. The inner block ends
    // the painter before the image is compared.
    QImage alone(b->size(), QImage::Format_RGB32);
    {
        QPainter p(&alone);
        p.fillRect(alone.rect(), ui::MapBar::kBlank);
        const int h = alone.height();
        const auto column = [](std::int64_t address) { return static_cast<int>(address >> 8); };
        for (const WrittenRange& r : written.Ranges()) {
            p.fillRect(column(r.first), 0, column(r.last) - column(r.first) + 1, h,
                       ui::MapBar::kWritten);
        }
        for (const Overlap& o : written.Overlaps()) {
            // Overlaps are painted after all the ranges so that they stay on top. For an odd
            // height the lower half takes the extra row: with h = 21 it starts at row 10 and is 11
            // rows high.
            p.fillRect(column(o.first), h / 2, column(o.last) - column(o.first) + 1, h - h / 2,
                       ui::MapBar::kOverlap);
        }
    }
    // The grab is converted to the reference's format so that the comparison is between the
    // colours of the two pictures and not between two pixel layouts.
    EXPECT_TRUE(b->grab().toImage().convertToFormat(QImage::Format_RGB32) == alone);
    EXPECT_EQ(colourAt(b, 65), ui::MapBar::kWritten);
    EXPECT_EQ(colourAt(b, 66), ui::MapBar::kBlank);
    EXPECT_EQ(colourAt(b, 49, true), ui::MapBar::kOverlap);
}

// The tables hold every range, past a million, and every overlap kept; a
// load's overlaps beyond those kept are counted in a line of their own, and
// a later load's are kept, listed and drawn again.
TEST_F(ViewWindows, TablesHoldEveryRangeAndSayWhichOverlapsAreLeftOut) {
    ASSERT_TRUE(setRangeThroughDialog("0", "3FFFFF"));
    WrittenRanges& written = state.Written;
    constexpr std::int64_t kRanges = 1000005;
    const SourceId f = written.AddSource(SourceKind::File, "f.hex");
    // One-byte runs at even addresses leave a gap of one byte between neighbours, so they cannot
    // merge and each stays a row. The last is at 2 * 1,000,004 = 2,000,008, which is 001E8488.
    for (std::int64_t i = 0; i < kRanges; ++i) {
        written.AddRun(2 * i, 2 * i, f, 1, 1);
    }
    ui::FrmMap* map = openMap();
    auto* ranges = Find<QTableView>(map, "tblranges");
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    auto* shown = Find<QLabel>(map, "lbloverlapsshown");
    ASSERT_EQ(ranges->model()->rowCount(), kRanges);
    EXPECT_EQ(cell(ranges, kRanges - 1, 0), "001E8488");
    EXPECT_FALSE(shown->isVisible());

    // b writes over the first 100,005 of them, each byte another value.
    const SourceId b = written.AddSource(SourceKind::File, "b.hex");
    // 200,010 bytes from address 0 cover the even addresses 0 to 200,008. Those are 100,005 of the
    // ranges above, five more than one load keeps as overlaps.
    const std::vector<std::uint8_t> zeros(200010, 0);
    written.NoteLoad(state.Buffer, 0, zeros.data(), zeros.size(), b, 7);
    // The marks were made straight on state.Written while the map was open, so the tables follow
    // only once the map is told to read them again.
    map->refresh();
    EXPECT_EQ(overlaps->model()->rowCount(), 100000);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(),
              "100,000 of 100,005 overlaps shown: each load keeps its first 100,000");

    const SourceId c = written.AddSource(SourceKind::File, "c.hex");
    const std::uint8_t zero = 0;
    // The limit counts for each load on its own, so this single byte is kept although b.hex has
    // used up its 100,000. Address 2,000,000 lies far beyond b's bytes, so the source it replaces
    // is still f.hex.
    written.NoteLoad(state.Buffer, 2000000, &zero, 1, c, 3);
    map->refresh();
    ASSERT_EQ(overlaps->model()->rowCount(), 100001);
    EXPECT_EQ(cell(overlaps, 100000, 0), "001E8480");
    EXPECT_EQ(cell(overlaps, 100000, 2), "c.hex line 3");
    EXPECT_EQ(cell(overlaps, 100000, 3), "f.hex line 1");
    EXPECT_EQ(shown->text(),
              "100,001 of 100,006 overlaps shown: each load keeps its first 100,000");
    // Column 122 of 256 holds 001E8480; b's overlaps end at column 12.
    ui::MapBar* picture = bar(map);
    // 400000 hex bytes over 256 columns are 16,384 a column: 2,000,000 / 16,384 is 122.07, and b's
    // last overlap at 200,008 gives 12.2. Column 60 lies between them, written but without an
    // overlap.
    EXPECT_EQ(colourAt(picture, 122, true), ui::MapBar::kOverlap);
    EXPECT_EQ(colourAt(picture, 60, true), ui::MapBar::kWritten);
}

// Empty, the tables' columns are already as wide as the addresses and sizes
// they will hold need: nothing widens under the user's eyes.
TEST_F(ViewWindows, EmptyTablesHaveColumnsWideEnoughForTheirValues) {
    ui::FrmMap* map = openMap();
    auto* ranges = Find<QTableView>(map, "tblranges");
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    ASSERT_EQ(ranges->model()->rowCount(), 0);
    const auto widths = [](QTableView* t, int columns) {
        std::vector<int> out;
        out.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            out.push_back(t->columnWidth(c));
        }
        return out;
    };
    // Only the address and size columns are measured: four in the ranges table and two in the
    // overlaps table. The source columns are left out, as their text depends on the file names.
    const std::vector<int> emptyRanges = widths(ranges, 4);
    const std::vector<int> emptyOverlaps = widths(overlaps, 2);
    LoadText("a.hex", IntelHexLine(0, 0x7FF00, "0011") + "\n");
    LoadText("b.hex", IntelHexLine(0, 0x7FF00, "2233") + "\n");
    map->refresh();
    // Lets any pending layout finish, so that the widths measured next are those the user would
    // end up with.
    QApplication::processEvents();
    ASSERT_EQ(overlaps->model()->rowCount(), 1);
    const std::vector<int> fullRanges = widths(ranges, 4);
    const std::vector<int> fullOverlaps = widths(overlaps, 2);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(emptyRanges[c], fullRanges[c]) << "ranges column " << c;
    }
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(emptyOverlaps[c], fullOverlaps[c]) << "overlaps column " << c;
    }
}

// A range cut by a later load names the lines that wrote its own bytes, as
// the overlaps do, not those of the whole range it was part of.
TEST_F(ViewWindows, RangesNameTheLinesThatWroteThem) {
    LoadText("a.hex", IntelHexLine(0, 0x100, "0011") + "\n" + IntelHexLine(0, 0x102, "2233") +
                          "\n" + IntelHexLine(0, 0x104, "4455") + "\n");
    LoadText("b.hex", IntelHexLine(0, 0x102, "AAAA") + "\n");
    ui::FrmMap* map = openMap();
    auto* ranges = Find<QTableView>(map, "tblranges");
    ASSERT_EQ(ranges->model()->rowCount(), 3);
    EXPECT_EQ(cell(ranges, 0, 4), "a.hex line 1");
    EXPECT_EQ(cell(ranges, 1, 4), "b.hex line 1");
    EXPECT_EQ(cell(ranges, 2, 4), "a.hex line 3");
    EXPECT_EQ(cell(Find<QTableView>(map, "tbloverlaps"), 0, 3), "a.hex line 2");
    EXPECT_TRUE(
        ranges->model()->index(2, 4).data(Qt::ToolTipRole).toString().endsWith("a.hex line 3"));
}

TEST_F(ViewWindows, OverlapsListFillsOverLoadedBytes) {
    LoadText("a.hex",
             IntelHexLine(0, 0x100, "0011") + "\n" + IntelHexLine(0, 0x102, "2233") + "\n");
    // The store covers 11, 22 and 33 with 22. The byte at 102 already holds 22, so nothing changes
    // there and it is no overlap; what is left is two separate one-byte overlaps, at 101 and 103,
    // which were loaded by different lines.
    StoreBlock(state, 0x101, 0x103, 0x22);
    ui::FrmMap* map = openMap();
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    ASSERT_EQ(overlaps->model()->rowCount(), 2);
    EXPECT_EQ(cell(overlaps, 0, 0), "00000101");
    EXPECT_EQ(cell(overlaps, 0, 1), "00000101");
    EXPECT_EQ(cell(overlaps, 0, 2), "Block Store");
    EXPECT_EQ(cell(overlaps, 0, 3), "a.hex line 1");
    EXPECT_EQ(cell(overlaps, 1, 0), "00000103");
    EXPECT_EQ(cell(overlaps, 1, 3), "a.hex line 2");
}

TEST_F(ViewWindows, ClickingARangeDumpsItHereAndInTheHexView) {
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
    StoreBlock(state, 0x8000, 0x8000, 0x42);
    window->resetDump();
    ui::FrmHexView* hex = openHex();
    ui::FrmMap* map = openMap();
    // Column 128 of the 256 stands for 8000-80FF, where only 8000 is written. The click therefore
    // has to yield the start of the range and not just any address in the column.
    QTest::mouseClick(bar(map), Qt::LeftButton, {}, QPoint(128, 10));
    EXPECT_EQ(text("txteditaddr"), "00008000");
    ASSERT_FALSE(dumpLines().isEmpty());
    EXPECT_TRUE(dumpLines().front().startsWith("00008000  42"));
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    EXPECT_EQ(area->topAddress(), 0x8000);
    EXPECT_EQ(area->selectionFirst(), 0x8000);
    // A gap does nothing.
    QTest::mouseClick(bar(map), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(text("txteditaddr"), "00008000");
}

// The tables by keyboard: Tab goes in and out, the arrows and Ctrl+Tab move
// the current row, Enter and Space show it here and in the Hex View.
TEST_F(ViewWindows, MapTablesWorkByKeyboard) {
    ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
    LoadText("a.hex", IntelHexLine(0, 0x100, "0102") + "\n" + IntelHexLine(0, 0x300, "03") + "\n" +
                          IntelHexLine(0, 0x500, "0405") + "\n");
    // Cuts 500-501 in two, since b.hex now owns 500 alone. The rows are then 100-101, 300, 500 and
    // 501, and the single overlap is at 500.
    LoadText("b.hex", IntelHexLine(0, 0x500, "05") + "\n");
    auto* area = Find<ui::HexViewArea>(openHex(), "pichex");
    ui::FrmMap* map = openMap();
    // The map is opened after the Hex View and has to be the active window, because
    // QApplication::focusWidget() reports a focus only within the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(map));
    auto* ranges = Find<QTableView>(map, "tblranges");
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    ASSERT_EQ(ranges->model()->rowCount(), 4);
    // Gives the row only if exactly one row is selected and it is also the current one, otherwise
    // -1. A selection that lags behind the keyboard position therefore fails the checks below.
    const auto selectedRow = [](QTableView* t) {
        const QModelIndexList rows = t->selectionModel()->selectedRows();
        return rows.size() == 1 && rows.front().row() == t->currentIndex().row()
                   ? rows.front().row()
                   : -1;
    };

    ranges->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(selectedRow(ranges), 0) << "coming in shows where it is";
    QTest::keyClick(ranges, Qt::Key_Down);
    EXPECT_EQ(selectedRow(ranges), 1);
    QTest::keyClick(ranges, Qt::Key_Return);
    EXPECT_EQ(text("txteditaddr"), "00000300");
    EXPECT_TRUE(dumpLines().front().startsWith("00000300  03"));
    EXPECT_EQ(area->topAddress(), 0x300);
    EXPECT_EQ(area->selectionFirst(), 0x300);
    EXPECT_EQ(area->selectionLast(), 0x300);
    QTest::keyClick(ranges, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(selectedRow(ranges), 2);
    QTest::keyClick(ranges, Qt::Key_Space);
    EXPECT_EQ(text("txteditaddr"), "00000500");
    EXPECT_EQ(area->selectionLast(), 0x500) << "b.hex wrote 500 alone";
    // The way back is Ctrl+Shift+Tab. The focus check after it shows that the Ctrl combinations
    // move within the table, unlike a plain Tab.
    QTest::keyClick(ranges, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedRow(ranges), 1);
    EXPECT_EQ(QApplication::focusWidget(), ranges);

    // One Tab leaves the table, whatever cell has the focus.
    QTest::keyClick(ranges, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), overlaps);
    QTest::keyClick(overlaps, Qt::Key_Return);
    EXPECT_EQ(text("txteditaddr"), "00000500");
    EXPECT_EQ(area->selectionFirst(), 0x500);
    QTest::keyClick(overlaps, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Find<QPushButton>(map, "cmdfillgaps"));
    // Two steps back, from the button to the overlaps and on to the ranges, so the tab order holds
    // in both directions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ranges);

    // A click or a double click chooses the row as Enter does.
    const QRect last = ranges->visualRect(ranges->model()->index(3, 0));
    QTest::mouseClick(ranges->viewport(), Qt::LeftButton, {}, last.center());
    QTest::mouseDClick(ranges->viewport(), Qt::LeftButton, {}, last.center());
    QTest::mouseRelease(ranges->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(text("txteditaddr"), "00000501");
    EXPECT_EQ(area->selectionFirst(), 0x501);
}

// Each row is one line; a long name is cut in the middle and whole in the
// tool tip. The two tables share the height, as the user last left it.
TEST_F(ViewWindows, MapTablesShowLongNamesOnOneLineAndShareTheHeight) {
    const std::string longName =
        kFortyCharacterName.toStdString() + "_" + kFortyCharacterName.toStdString() + ".hex";
    LoadText(longName.c_str(), IntelHexLine(0, 0x100, "01") + "\n");
    ui::FrmMap* map = openMap();
    auto* ranges = Find<QTableView>(map, "tblranges");
    auto* overlaps = Find<QTableView>(map, "tbloverlaps");
    EXPECT_FALSE(ranges->wordWrap());
    EXPECT_EQ(ranges->textElideMode(), Qt::ElideMiddle);
    // A row lower than two lines of text has no room for a wrapped name.
    EXPECT_LT(ranges->rowHeight(0), 2 * ranges->fontMetrics().lineSpacing());
    const QModelIndex source = ranges->model()->index(0, 4);
    EXPECT_LT(ranges->columnViewportPosition(4) + ranges->columnWidth(4),
              ranges->viewport()->width() + 1)
        << "the name does not widen the table";
    // The column is narrower than its text, so the name really is being cut here and the checks on
    // eliding are not met by a name that happens to fit.
    EXPECT_LT(ranges->columnWidth(4),
              ranges->fontMetrics().horizontalAdvance(source.data().toString()));
    EXPECT_TRUE(source.data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QString::fromStdString(longName) + " line 1"));

    auto* split = Find<QSplitter>(map, "spltables");
    EXPECT_NEAR(overlaps->height(), ranges->height(), ranges->height() / 5.0);
    const int total = split->sizes()[0] + split->sizes()[1];
    // The second size is what remains after the first, so the two add up to total whatever the
    // division rounds off.
    split->setSizes({total * 3 / 4, total - total * 3 / 4});
    // Read back and not assumed, because a splitter adjusts the sizes it is given to what its
    // widgets allow. This copy also outlives the splitter, which goes with the window below.
    const QList<int> left = split->sizes();
    map->close();
    // Destroying the main window and starting another over the same settings stands for a second
    // run of the program. The map and table pointers from before must not be used after this.
    window.reset();
    start();
    EXPECT_EQ(Find<QSplitter>(openMap(), "spltables")->sizes(), left);
}

TEST_F(ViewWindows, WindowsFollowTheImage) {
    ui::FrmMap* map = openMap();
    auto* ranges = Find<QTableView>(map, "tblranges");
    LoadText("a.hex", IntelHexLine(0, 0x100, "01") + "\n");
    EXPECT_EQ(ranges->model()->rowCount(), 1);
    // Clearing the buffer asks for confirmation, so the answer is queued before the click.
    messages.queueAnswer(ui::Answer::Yes);
    click("cmdbufclear");
    EXPECT_EQ(ranges->model()->rowCount(), 0);
    EXPECT_EQ(Find<QLabel>(map, "lblsummary")->text(),
              "0 ranges, 0 bytes written (0.00% of the image), 0 overlaps");
    ui::FrmHexView* hex = openHex();
    ASSERT_TRUE(setRangeThroughDialog("10000", "1FFFF"));
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    EXPECT_EQ(area->topAddress(), 0x10000);
    // A scroll bar's maximum is the number of rows less one page, so adding the page step gives
    // all the rows: 10000 hex bytes at 16 a row.
    EXPECT_EQ(area->verticalScrollBar()->maximum() + area->verticalScrollBar()->pageStep(),
              0x10000 / 16);
}

// A new image range replaces the ranges the newer windows remembered, as it
// replaces the dialogs' own: no "First Address Error!" for a range of the
// image before.
TEST_F(ViewWindows, NewImageRangeReachesTheNewWindows) {
    // These are ranges of the old image, stored before either dialog opens. Had they survived the
    // change to 10000-1FFFF, the dialogs below would come up with 100-1FF, which lies outside it.
    settings.Write(keys::ChecksumFirst, "00000100");
    settings.Write(keys::ChecksumLast, "000001FF");
    settings.Write(keys::gapfaddr, "00000100");
    settings.Write(keys::gapladdr, "000001FF");
    ui::FrmHexView* hex = openHex();
    auto* go = Find<QLineEdit>(hex, "txtgoto");
    go->setText("00000100");
    child<QAction>("mnucompare")->trigger();
    auto* compare = child<QWidget>("frmcompare");
    Find<QLineEdit>(compare, "txtfirst")->setText("00000100");
    ASSERT_TRUE(setRangeThroughDialog("10000", "1FFFF"));
    EXPECT_EQ(go->text(), "00010000");
    // The open Compare window's file window is that of the new image too.
    EXPECT_EQ(Find<QLineEdit>(compare, "txtfirst")->text(), "00010000");
    EXPECT_EQ(Find<QLineEdit>(compare, "txtlast")->text(), "0001FFFF");

    QStringList seen;
    // Notes the range each dialog opens with, then presses its button without typing anything, so
    // the range that gets used is the one the dialog offered.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        seen << dialog.objectName() + " " + Find<QLineEdit>(&dialog, "Text1")->text() + "-" +
                    Find<QLineEdit>(&dialog, "Text2")->text();
        QTest::mouseClick(Find<QPushButton>(&dialog, dialog.objectName() == "frmchecksum"
                                                         ? "Command1"
                                                         : "Command2"),
                          Qt::LeftButton);
        return dialog.result();
    });
    child<QAction>("mnuchecksum")->trigger();
    QTest::mouseClick(Find<QPushButton>(openMap(), "cmdfillgaps"), Qt::LeftButton);
    EXPECT_EQ(seen,
              (QStringList{"frmchecksum 00010000-0001FFFF", "frmfillgaps 00010000-0001FFFF"}));
    EXPECT_EQ(messages.texts(), QStringList{"Fill Gaps Complete!"});
    // Index 0 of Bytes is the image's first address, here 10000. An unwritten byte holds FF, so 00
    // shows that the fill reached it.
    EXPECT_EQ(state.Buffer.Bytes[0], 0x00);
}

TEST_F(ViewWindows, FillGapsChecksAsBlockStoreAndFillsOnlyGaps) {
    StoreBlock(state, 0x10, 0x1F, 0x55);
    window->resetDump();
    ui::FrmMap* map = openMap();
    QStringList shown;
    // The first set of entries is answered with "Data Error!" and leaves the dialog open, so the
    // second can be tried in the same dialog. The single digit a is taken as 0A.
    std::vector<std::array<const char*, 3>> entries = {{"0", "3F", ""}, {"8", "3F", "a"}};
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        shown << dialog.objectName() + " " + dialog.windowTitle() + " " +
                     Find<QLineEdit>(&dialog, "Text1")->text() + " " +
                     Find<QLineEdit>(&dialog, "Text3")->text();
        for (const auto& e : entries) {
            Find<QLineEdit>(&dialog, "Text1")->setText(QString::fromLatin1(e[0]));
            Find<QLineEdit>(&dialog, "Text2")->setText(QString::fromLatin1(e[1]));
            Find<QLineEdit>(&dialog, "Text3")->setText(QString::fromLatin1(e[2]));
            QTest::mouseClick(Find<QPushButton>(&dialog, "Command2"), Qt::LeftButton);
        }
        return dialog.result();
    });
    QTest::mouseClick(Find<QPushButton>(map, "cmdfillgaps"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{"frmfillgaps Fill Gaps 00000000 00"});
    EXPECT_EQ(messages.texts(), (QStringList{"Data Error!", "Fill Gaps Complete!"}));
    // Address 07 lies in the refused first entry but before the second one, so FF here shows that
    // the refused attempt filled nothing.
    EXPECT_EQ(state.Buffer.Bytes[0x07], 0xFF);
    EXPECT_EQ(state.Buffer.Bytes[0x08], 0x0A);
    EXPECT_EQ(state.Buffer.Bytes[0x10], 0x55);
    EXPECT_EQ(state.Buffer.Bytes[0x3F], 0x0A);
    EXPECT_EQ(state.Buffer.Bytes[0x40], 0xFF);
    // The fill becomes two ranges around the block stored earlier: 08-0F, 10-1F and 20-3F.
    EXPECT_EQ(Find<QTableView>(map, "tblranges")->model()->rowCount(), 3);
    const std::vector<std::string>& w = settings.writes;
    // The address is stored as eight digits, but the data byte just as it was typed.
    EXPECT_NE(std::find(w.begin(), w.end(), "View/gapfaddr=00000008"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "View/gapdata=a"), w.end());
}

// A range written throughout has nothing to fill: the dialog says so and
// stays open, the image and the settings as they were.
TEST_F(ViewWindows, FillGapsOverARangeWithoutGapsSaysSo) {
    StoreBlock(state, 0x10, 0x1F, 0x55);
    window->resetDump();
    ui::FrmMap* map = openMap();
    bool open = false;
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        Find<QLineEdit>(&dialog, "Text1")->setText("10");
        Find<QLineEdit>(&dialog, "Text2")->setText("1f");
        QTest::mouseClick(Find<QPushButton>(&dialog, "Command2"), Qt::LeftButton);
        // Read right after the click: a dialog that had accepted the entry would already have its
        // result set to Accepted.
        open = dialog.result() != QDialog::Accepted;
        return dialog.result();
    });
    // Forgets what was written while the windows opened, so that the check below sees only writes
    // made by the dialog.
    settings.writes.clear();
    QTest::mouseClick(Find<QPushButton>(map, "cmdfillgaps"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"No gaps in 00000010-0000001F"});
    EXPECT_TRUE(open);
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(state.Written.Ranges().size(), 1U);
}

TEST_F(ViewWindows, HexViewGoesToAnAddressAndCopiesASelection) {
    StoreBlock(state, 0x100, 0x100, 0x41);
    window->resetDump();
    ui::FrmHexView* hex = openHex();
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    auto* field = Find<QLineEdit>(hex, "txtgoto");
    QTest::keyClicks(field, "1g0");
    EXPECT_EQ(field->text(), "10") << "HexKeyFilter8 takes hex digits only";
    // Completes the 10 left by the filter to 100, which Go To then shows as eight digits.
    QTest::keyClick(field, '0');
    QTest::mouseClick(Find<QPushButton>(hex, "cmdgoto"), Qt::LeftButton);
    EXPECT_EQ(field->text(), "00000100");
    EXPECT_EQ(area->topAddress(), 0x100);
    EXPECT_LT(area->paintedRows(), 100) << "only the rows in sight";

    for (const char* bad : {"", "80000"}) {
        // 80000 lies beyond the image this test starts with. Each refused entry gives a message of
        // its own and leaves the view at 100.
        field->setText(QString::fromLatin1(bad));
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(messages.texts(), (QStringList{"Dump Address Error!", "Dump Address Error!"}));
    EXPECT_EQ(area->topAddress(), 0x100);

    // Both ends belong to the selection, so FF to 110 is 18 bytes. The text breaks after 16 bytes
    // counted from the start of the selection and not at the rows of the view: the first line runs
    // from FF to 10E and the second holds 10F and 110.
    area->select(0xFF, 0x110);
    EXPECT_EQ(area->selectionHex(), "FF 41 FF FF FF FF FF FF FF FF FF FF FF FF FF FF\nFF FF");
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), area->selectionHex());
}

TEST_F(ViewWindows, HexViewSaysHowMuchItCopies) {
    ASSERT_TRUE(setRangeThroughDialog("0", "1FFFFFF"));
    ui::FrmHexView* hex = openHex();
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    // A known text on the clipboard, so that the last check can tell a refused copy from one that
    // emptied or replaced it.
    QApplication::clipboard()->setText("before");
    // As both ends are included, this selects exactly one byte more than the limit. The image was
    // set to 32 MiB above to make room for it.
    area->select(0x10, 0x10 + ui::HexViewArea::kMaxCopyBytes);
    QTest::mouseClick(Find<QPushButton>(hex, "cmdcopy"), Qt::LeftButton);
    ASSERT_EQ(messages.texts(), QStringList{"Selection Too Large to Copy!"});
    EXPECT_EQ(messages.entries.front().detail,
              "At most 16 MiB (16,777,216 bytes) are copied at once; the selection has "
              "16,777,217 bytes.");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(ViewWindows, HexViewDimsUnwrittenBytes) {
    // Only 21 is written, which leaves an unwritten byte on either side to compare it with.
    StoreBlock(state, 0x21, 0x21, 0x00);
    window->resetDump();
    auto* area = Find<ui::HexViewArea>(openHex(), "pichex");
    const QImage shot = area->viewport()->grab().toImage();
    // The darkest pixel of a byte's digits: text colour when written.
    const auto darkest = [&](std::int64_t address) {
        const QRect r = area->byteRect(address);
        int least = 255;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                // Smoothed glyph edges mix with the background and come out lighter, so the
                // darkest pixel is the closest to the colour the digits were drawn in. This relies
                // on dark text over a lighter background.
                least = std::min(least, qGray(shot.pixel(x, y)));
            }
        }
        return least;
    };
    const int text = qGray(area->palette().color(QPalette::Text).rgb());
    const int dimmed = qGray(ui::HexViewArea::kDimmed.rgb());
    // A margin of 40 grey levels allows for thin strokes that never quite reach the full colour.
    EXPECT_LE(darkest(0x21), text + 40);
    EXPECT_GE(darkest(0x20), dimmed - 40);
    EXPECT_GE(darkest(0x22), dimmed - 40);
}

TEST_F(ViewWindows, WindowsRememberWhereTheyWere) {
    ui::FrmMap* map = openMap();
    map->resize(700, 500);
    map->close();
    const std::vector<std::string>& w = settings.writes;
    // The geometry must have been written when the map closed; without it the restart below would
    // have nothing to restore.
    ASSERT_TRUE(std::any_of(w.begin(), w.end(), [](const std::string& s) {
        return s.starts_with("View/MapGeometry=");
    }));
    // A later run brings it back at that size.
    window.reset();
    start();
    EXPECT_EQ(openMap()->size(), QSize(700, 500));

    // A stored text that is no geometry leaves the window at its own size.
    settings.Write(keys::HexGeometry, "not a geometry \xC3");
    EXPECT_EQ(openHex()->windowTitle(), "Hex View");
}

// Adds drops built from hand-made drag events, sent straight to a widget, so no real drag or
// window system is involved. Each test checks both answers, the one to the drag and the one to the
// drop.
class FileDrop : public ViewWindows {
  protected:
    // Drags urls onto target and drops them there, proposing a move as a
    // file manager does with Shift held; returns what the drag and the drop
    // were answered with.
    std::pair<Qt::DropAction, Qt::DropAction> drop(QWidget* target, const QList<QUrl>& urls) {
        // The events only point to this data and do not own it. sendEvent() delivers at once, so a
        // local object lives long enough for both.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::ShiftModifier);
        // With a move proposed, an answer of copy can come only from the window choosing it.
        enter.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(at), possible, &data, Qt::LeftButton, Qt::ShiftModifier);
        event.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(target, &event);
        // The two signs of a refusal must agree: a drop that is not accepted has to report
        // IgnoreAction, and an accepted one a real action.
        EXPECT_EQ(event.isAccepted(), event.dropAction() != Qt::IgnoreAction);
        // Runs whatever the drop may have queued, so that callers can check the dialogs and
        // messages as soon as this returns.
        QApplication::processEvents();
        return {enter.dropAction(), event.dropAction()};
    }
    std::pair<Qt::DropAction, Qt::DropAction> drop(const QList<QUrl>& urls) {
        return drop(window.get(), urls);
    }
    static constexpr std::pair<Qt::DropAction, Qt::DropAction> kCopied{Qt::CopyAction,
                                                                       Qt::CopyAction};
};

TEST_F(FileDrop, OneFileOpensFileLoadWithItPicked) {
    const QString path = QString::fromStdString(dir.write("prog.hex", ":00000001FF\n"));
    QStringList seen;
    // Notes the dialog's name, the file name field, the current file and the current directory,
    // then answers Rejected so that nothing is loaded.
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        auto* dirList = Find<QTreeWidget>(&opened, "Dir1");
        seen << opened.objectName() << Find<QLineEdit>(&opened, "Text1")->text()
             << Find<QListWidget>(&opened, "File1")->currentItem()->text()
             << dirList->currentItem()->data(0, Qt::UserRole).toString();
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_EQ(drop({QUrl::fromLocalFile(path)}), kCopied) << "never a move";
    EXPECT_EQ(seen, (QStringList{"frmload", "prog.hex", "prog.hex",
                                 QString::fromStdString(dir.path().string())}));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(state.Written.Ranges().empty()) << "nothing loads until Load";
}

// The dialog opens with the focus on Load: Enter loads the dropped file.
TEST_F(FileDrop, EnterLoadsTheDroppedFile) {
    const QString path = QString::fromStdString(
        dir.write("prog.hex", IntelHexLine(0, 0x20, "5A") + "\n:00000001FF\n"));
    // The dialog and its widgets are gone once the drop returns: keep the name only.
    QString focused;
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        // The runner is handed the dialog in place of its normal modal run, so it has to be shown
        // here before it can have a focus widget and take keys.
        opened.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&opened));
        // Without a focus widget the name stays empty and the check after the drop fails, where
        // sending a key to a null pointer would crash. The name is taken before Enter, which may
        // close the dialog.
        if (QWidget* widget = opened.focusWidget(); widget != nullptr) {
            focused = widget->objectName();
            QTest::keyClick(widget, Qt::Key_Return);
        }
        return opened.result();
    });
    drop({QUrl::fromLocalFile(path)});
    EXPECT_EQ(focused, "Command1");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(state.Buffer.Bytes[0x20], 0x5A);
    EXPECT_EQ(text("Text1"), "prog.hex");
}

TEST_F(FileDrop, SeveralFilesOrADirectoryOpenNothing) {
    const QUrl a = QUrl::fromLocalFile(QString::fromStdString(dir.write("a.hex", "")));
    const QUrl b = QUrl::fromLocalFile(QString::fromStdString(dir.write("b.hex", "")));
    // Counts the dialogs, which must stay at 0; the runner is there so that one opened by mistake
    // is answered and does not block the test.
    int opened = 0;
    ui::ScopedModalRunner runner([&](QDialog&) {
        ++opened;
        return static_cast<int>(QDialog::Rejected);
    });
    // The drag is taken, so that the drop can be answered; the drop itself
    // is answered as refused, with the message over the window dropped on.
    constexpr std::pair<Qt::DropAction, Qt::DropAction> kRefused{Qt::CopyAction, Qt::IgnoreAction};
    EXPECT_EQ(drop({a, b}), kRefused);
    EXPECT_EQ(drop({QUrl::fromLocalFile(QString::fromStdString(dir.path().string()))}), kRefused);
    ui::FrmMap* map = openMap();
    EXPECT_EQ(drop(map, {a, b}), kRefused);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(messages.texts(),
              (QStringList{"Drop One File!", "Drop One File!", "Drop One File!"}));
    // The first drop was on the main window and the third on the map, so each message has to come
    // up over its own target.
    EXPECT_EQ(messages.entries[0].over, window.get());
    EXPECT_EQ(messages.entries[2].over, map);
}

// A drag that cannot be a copy, or carries no files, is not taken.
TEST_F(FileDrop, MoveOnlyOrNoFilesIsNotTaken) {
    const QString path = QString::fromStdString(dir.write("prog.hex", ":00000001FF\n"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    QMimeData words;
    words.setText(QStringLiteral("prog.hex"));
    // Each drag misses one condition only: the first carries a file but allows no copy, the second
    // allows a copy but carries plain text, even though that text looks like a file name.
    const std::pair<QMimeData*, Qt::DropActions> drags[] = {{&files, Qt::MoveAction},
                                                            {&words, Qt::CopyAction}};
    for (const auto& [data, actions] : drags) {
        QDragEnterEvent enter(window->rect().center(), actions, data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_FALSE(enter.isAccepted());
    }
}

// The View windows take a drop as the main window does.
TEST_F(FileDrop, TheViewWindowsOpenTheSameFileLoad) {
    const QString path = QString::fromStdString(dir.write("prog.hex", ":00000001FF\n"));
    QStringList seen;
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        seen << opened.objectName() + " " + Find<QLineEdit>(&opened, "Text1")->text();
        return static_cast<int>(QDialog::Rejected);
    });
    // Each window gets a drop of its own, and two equal entries in seen show that both lead to the
    // same dialog with the same file picked.
    EXPECT_EQ(drop(openMap(), {QUrl::fromLocalFile(path)}), kCopied);
    EXPECT_EQ(drop(openHex(), {QUrl::fromLocalFile(path)}), kCopied);
    EXPECT_EQ(seen, (QStringList{"frmload prog.hex", "frmload prog.hex"}));
}

} // namespace
} // namespace quillon::uitest
