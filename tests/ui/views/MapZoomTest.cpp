// The Memory Map's zoom: the pixel/address mapping on its own at several
// zooms, then the bar, ruler and ranges table through the real window.
#include "support/UiTestHelpers.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/FrmMap.h"
#include "ui/views/HexViewArea.h"
#include "ui/views/MapBar.h"
#include "ui/views/MapRuler.h"
#include "ui/views/MapScale.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace quillon::uitest {
namespace {

using ui::MapScale;

// From the whole image in towards one byte a pixel around one pointer
// position: at each zoom, every column maps to an address and back, the
// address under the pointer stays put, and the view stays in the image.
TEST(MapScaleMapping, RoundTripsAndHoldsThePointerAtEveryZoom) {
    for (const std::int64_t first : {std::int64_t{0}, std::int64_t{0x08000000}}) {
        MapScale s = MapScale::Whole(first, 0x80000, 500);
        const int pointer = 377;
        int zooms = 0;
        while (s.viewSize > s.MinViewSize()) {
            const std::int64_t under = s.AddressAt(pointer);
            s = s.ZoomedAt(pointer, 0.5);
            ++zooms;
            ASSERT_GE(s.viewFirst, first);
            ASSERT_LE(s.ViewLast(), first + 0x7FFFF);
            const std::int64_t bytesPerColumn = (s.viewSize + s.width - 1) / s.width;
            EXPECT_LE(std::abs(s.AddressAt(pointer) - under), 2 * bytesPerColumn + 1) << zooms;
            for (int x = 0; x < s.width; ++x) {
                ASSERT_EQ(s.ColumnOf(s.AddressAt(x)), x) << zooms << " at " << x;
                ASSERT_EQ(s.ColumnOf(s.AddressAt(x + 1) - 1), x) << zooms << " at " << x;
            }
        }
        EXPECT_EQ(s.viewSize, 500) << "closest: one byte a pixel";
        EXPECT_GT(zooms, 8);
        EXPECT_EQ(s.ZoomedAt(pointer, 0.5).viewSize, 500) << "and no closer";
        EXPECT_EQ(s.ColumnOf(s.viewFirst + 123), 123);
        // Out again, past the whole image: the whole image.
        const MapScale out = s.ZoomedAt(10, 1e6);
        EXPECT_TRUE(out.IsWhole());
    }
}

TEST(MapScaleMapping, OneByteKeepsAPixelAndPansStopAtTheEnds) {
    const MapScale whole = MapScale::Whole(0, 0x7FFFFFFF, 800); // 2 GiB over 800 columns
    const auto [a, b] = whole.ColumnsOf(0x12345678, 0x12345678);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, static_cast<int>(std::int64_t{0x12345678} * 800 / 0x7FFFFFFF));
    // 1 MiB in view: 0x45678 bytes in, 1310 bytes a column.
    const MapScale s{0, 0x7FFFFFFF, 0x12300000, 0x100000, 800};
    EXPECT_EQ(s.ColumnsOf(0x12345678, 0x12345678), std::make_pair(216, 216));
    EXPECT_EQ(s.ColumnsOf(0x12345678, 0x12345678 + 1310), std::make_pair(216, 217));
    // A range outside the view lands left of column 0 or right of the last.
    EXPECT_LT(s.ColumnOf(0), 0);
    EXPECT_GE(s.ColumnOf(0x7FFFFFFE), 800);

    const MapScale left = s.PannedBy(1 << 30);
    EXPECT_EQ(left.viewFirst, 0);
    const MapScale right = s.PannedBy(-(1 << 30));
    EXPECT_EQ(right.ViewLast(), 0x7FFFFFFE);
    EXPECT_EQ(right.viewSize, s.viewSize);
    // Narrower than one byte a pixel allows: the view widens.
    const MapScale close = MapScale::Whole(0, 0x10000, 256).ZoomedAt(0, 0);
    EXPECT_EQ(close.viewSize, 256);
    EXPECT_EQ(close.Resized(1024).viewSize, 1024);
    // An image smaller than the bar: every byte wider than a pixel.
    const MapScale tiny = MapScale::Whole(0x10, 16, 256);
    EXPECT_EQ(tiny.ZoomedAt(100, 0.1).viewSize, 16);
    EXPECT_EQ(tiny.ColumnsOf(0x11, 0x11), std::make_pair(16, 16));
}

TEST(MapScaleMapping, TicksAreRoundAndFarEnoughApart) {
    const MapScale whole = MapScale::Whole(0x08000005, 0x7FFFB, 640);
    for (const int spacing : {40, 90}) {
        for (const MapScale& s : {whole, whole.ZoomedAt(300, 0.01), whole.ZoomedAt(300, 0.0001)}) {
            const std::int64_t step = s.TickStep(spacing);
            EXPECT_EQ(step & (step - 1), 0) << "a power of two";
            EXPECT_GE(static_cast<double>(step) * s.width / static_cast<double>(s.viewSize),
                      spacing);
            const std::vector<std::int64_t> ticks = s.Ticks(step);
            ASSERT_FALSE(ticks.empty());
            EXPECT_GE(ticks.front(), s.viewFirst);
            EXPECT_LT(ticks.front() - s.viewFirst, step);
            EXPECT_LE(ticks.back(), s.ViewLast());
            for (const std::int64_t t : ticks) {
                EXPECT_EQ(t % step, 0);
            }
        }
    }
}

class MapZoom : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        start();
        ASSERT_TRUE(setRangeThroughDialog("0", "FFFF"));
        const SourceId one = state.Written.AddSource(SourceKind::Fill, "one");
        state.Written.MarkWritten(0x1000, 0x10FF, one);
        state.Written.MarkWritten(0x8000, 0x8000, one);
        window->resetDump();
        child<QAction>("mnumap")->trigger();
        map = child<ui::FrmMap>("frmmap");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
        bar = Find<ui::MapBar>(map, "picmap");
        bar->setFixedWidth(256);
        QApplication::processEvents();
    }
    void wheel(int x, int delta) {
        QWheelEvent e(QPointF(x, 10), bar->mapToGlobal(QPointF(x, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &e);
    }
    QColor colourAt(int x) { return bar->grab().toImage().pixelColor(x, 1); }

    ui::FrmMap* map = nullptr;
    ui::MapBar* bar = nullptr;
};

TEST_F(MapZoom, WheelZoomsAroundThePointerAndAByteStaysInSight) {
    auto* whole = Find<QPushButton>(map, "cmdwholeimage");
    EXPECT_FALSE(whole->isEnabled());
    EXPECT_EQ(Find<QLabel>(map, "lblview")->text(), "00000000-0000FFFF, 256 bytes a pixel");
    // Towards the one byte at 8000 (column 128) until a byte is a pixel.
    for (int i = 0; i < 40; ++i) {
        wheel(bar->columnOf(0x8000), 120);
        const int x = bar->columnOf(0x8000);
        ASSERT_GE(x, 0);
        ASSERT_EQ(colourAt(x), ui::MapBar::kWritten) << "zoom " << i;
    }
    EXPECT_EQ(bar->scale().viewSize, 256);
    EXPECT_TRUE(whole->isEnabled());
    EXPECT_EQ(colourAt(bar->columnOf(0x8000) + 1), ui::MapBar::kBlank) << "one pixel wide";
    EXPECT_EQ(bar->rangeAt(bar->columnOf(0x8000))->first, 0x8000);
    EXPECT_TRUE(Find<QLabel>(map, "lblview")->text().endsWith(", 1.00 bytes a pixel"));

    // The ruler marks round addresses in the view.
    const std::vector<std::int64_t> ticks = Find<ui::MapRuler>(map, "picruler")->labelledTicks();
    ASSERT_GE(ticks.size(), 2U);
    const std::int64_t step = ticks[1] - ticks[0];
    EXPECT_EQ(step & (step - 1), 0);
    EXPECT_LE(step, 128) << "a label every few dozen pixels";
    EXPECT_GE(ticks.front(), bar->scale().viewFirst);
    EXPECT_LE(ticks.back(), bar->scale().ViewLast());

    // Out again by the button, and by a double click after a zoom.
    QTest::mouseClick(whole, Qt::LeftButton);
    EXPECT_TRUE(bar->scale().IsWhole());
    wheel(10, 240);
    EXPECT_FALSE(bar->scale().IsWhole());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(bar->scale().IsWhole());
}

TEST_F(MapZoom, DraggingPansAndAClickStillPicksARange) {
    wheel(128, 120 * 10); // 0.8^10: about a tenth of the image
    const std::int64_t before = bar->scale().viewFirst;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(bar, QPoint(140, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(140, 10));
    const MapScale after = bar->scale();
    const double moved = 40.0 * static_cast<double>(after.viewSize) / 256;
    EXPECT_NEAR(static_cast<double>(after.viewFirst), static_cast<double>(before) - moved, 1.0);
    EXPECT_EQ(Find<QLineEdit>(window.get(), "txteditaddr")->text(), "00000000")
        << "a drag is no click";

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->columnOf(0x8000), 10));
    EXPECT_EQ(text("txteditaddr"), "00008000");
}

TEST_F(MapZoom, RangesTableShowsARangeInTheHexViewAndCopiesIt) {
    auto* table = Find<QTableView>(map, "tblranges");
    const QModelIndex row = table->model()->index(0, 0);
    const QPoint at = table->visualRect(row).center();
    // QTest's double click is the second click's events alone.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    auto* hex = window->findChild<ui::FrmHexView*>(QStringLiteral("frmhexview"));
    ASSERT_NE(hex, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hex));
    auto* area = Find<ui::HexViewArea>(hex, "pichex");
    EXPECT_EQ(area->selectionFirst(), 0x1000);
    EXPECT_EQ(area->selectionLast(), 0x10FF);
    EXPECT_FALSE(area->byteRect(0x1000).isEmpty());

    // The menu acts on the current row (a right click makes its row current).
    table->setCurrentIndex(table->model()->index(1, 0));
    QStringList items;
    for (QAction* a : table->actions()) {
        items << a->text();
    }
    EXPECT_EQ(items,
              (QStringList{"Show in Hex View", "Copy Range", "Export Range…", "Clear Range"}));
    Find<QAction>(map, "mnucopyrange")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "00008000-00008000");
    Find<QAction>(map, "mnushowhex")->trigger();
    EXPECT_EQ(area->selectionFirst(), 0x8000);
    EXPECT_EQ(area->selectionLast(), 0x8000);
}

} // namespace
} // namespace quillon::uitest
