/*
 * Shows the written ranges and overlaps of the loaded image as a zoomable bar with a ruler, two
 * tables and a line of totals. The texts, table clicks and menu commands read the shared state's
 * Written object, so refresh() has to run after that object changes, and it does its work just
 * while the window is visible. Picking an address, a range or an overlap goes out as a signal,
 * leaving the receiver to act on it. Fill Gaps and Export Range are handed to the window opener,
 * while Clear Range changes the state here and then has the main window reset its dump. Size and
 * splitter position are stored on close and read back by the constructor.
 */
#include "ui/views/FrmMap.h"

#include "sums/ClearRange.h"
#include "ui/views/MapBar.h"
#include "ui/views/MapRuler.h"
#include "ui/views/SourceText.h"
#include "ui/views/WrittenRangesModels.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/FixedFont.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/RowTableKeys.h"
#include "ui/widgets/WindowGeometry.h"
#include "ui/widgets/WindowOpener.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Rows of one line each: the address columns as wide as their contents, the
// sources sharing the rest, a long name cut in its middle (the tool tip has
// it whole) so that its start and its lines both show.
QTableView* Table(const char* name, QAbstractItemModel* model, int firstSourceColumn) {
    auto* table = Named(new QTableView, name);
    table->setModel(model);
    table->setFont(FixedFont());
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowers the header's floor first, so that a larger minimum from the style can't keep the rows
    // taller than the line spacing plus 6 set next.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(QFontMetrics(FixedFont()).lineSpacing() + 6);
    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Empty, a column would be as narrow as its caption ("First") and widen
    // under the user's eyes with the first range: it starts as wide as ten
    // digits (an address, a size in decimal) need in a cell.
    const int cellMargin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
    // With digits 8 pixels wide and a focus margin of 2, cellMargin is 2 * (2 + 1) + 1 = 7 and no
    // column gets narrower than 10 * 8 + 7 = 87 pixels.
    columns->setMinimumSectionSize(
        QFontMetrics(FixedFont()).horizontalAdvance(QString(10, QLatin1Char('0'))) + cellMargin);
    // A resize mode can be set just for a column that exists, so the model must already be on the
    // table. The ranges table stretches from column 4 on, the overlaps table from column 2.
    for (int c = firstSourceColumn; c < model->columnCount(); ++c) {
        columns->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    return table;
}

// A table under its caption, as one pane of the splitter.
QWidget* Pane(QLabel* caption, QTableView* table) {
    auto* pane = new QWidget;
    // The layout makes pane the parent of the caption and the table, and the splitter later takes
    // pane, so all of them are deleted with the window.
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(table);
    caption->setBuddy(table);
    return pane;
}

} // namespace

// Qt::Window keeps this a window of its own even when it has a parent. The labels that depend on
// the data stay empty here; the first showEvent() fills them through refresh().
FrmMap::FrmMap(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("frmmap"));
    setWindowTitle(QStringLiteral("Memory Map"));

    const WrittenRanges& written = context_.state.Written;
    // A table view does not own its model, so both models get this window as their parent.
    ranges_ = new RangesModel(written, this);
    overlaps_ = new OverlapsModel(written, this);
    picmap = Named(new MapBar(context_.state), "picmap");
    // The ruler is built on the bar, so the bar has to be made first.
    picruler = Named(new MapRuler(*picmap), "picruler");
    lblview = Named(new QLabel, "lblview");
    cmdwholeimage = Named(new QPushButton(QStringLiteral("Whole Image")), "cmdwholeimage");
    cmdwholeimage->setToolTip(QStringLiteral("The wheel zooms, dragging pans, a double click "
                                             "shows the whole image"));
    lblranges = Named(new QLabel(QStringLiteral("Written Ranges")), "lblranges");
    tblranges = Table("tblranges", ranges_, 4);
    lbloverlaps = Named(new QLabel(QStringLiteral("Overlaps")), "lbloverlaps");
    tbloverlaps = Table("tbloverlaps", overlaps_, 2);
    lbloverlapsshown = Named(new QLabel, "lbloverlapsshown");
    lbloverlapsshown->hide();
    lblsummary = Named(new QLabel, "lblsummary");
    cmdfillgaps = Named(new QPushButton(QStringLiteral("Fill Gaps")), "cmdfillgaps");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picmap);
    layout->addWidget(picruler);
    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(lblview, 1);
    viewRow->addWidget(cmdwholeimage);
    layout->addLayout(viewRow);
    spltables = Named(new QSplitter(Qt::Vertical), "spltables");
    // Dragging the splitter can shrink a table but not fold it away altogether.
    spltables->setChildrenCollapsible(false);
    spltables->addWidget(Pane(lblranges, tblranges));
    QWidget* overlapsPane = Pane(lbloverlaps, tbloverlaps);
    // Under its table: how many of the overlaps it lists, when not all.
    overlapsPane->layout()->addWidget(lbloverlapsshown);
    spltables->addWidget(overlapsPane);
    spltables->setStretchFactor(0, 1);
    spltables->setStretchFactor(1, 1);
    layout->addWidget(spltables, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblsummary, 1);
    bottom->addWidget(cmdfillgaps);
    layout->addLayout(bottom);
    // The size for a window with no stored geometry; RestoreGeometry() comes later so that a
    // stored one replaces it.
    resize(800, 560);

    connect(picmap, &MapBar::rangeClicked, this, &FrmMap::addressChosen);
    // Table row n stands for Ranges()[n] and is not checked against the size, so the table must be
    // reset after the ranges change and before a row is chosen again.
    const auto chooseRange = [this](int row) {
        const WrittenRange& r = context_.state.Written.Ranges()[static_cast<std::size_t>(row)];
        emit rangeChosen(r.first, r.last);
    };
    const auto chooseOverlap = [this](int row) {
        const Overlap& o = context_.state.Written.Overlaps()[static_cast<std::size_t>(row)];
        emit rangeChosen(o.first, o.last);
    };
    connect(tblranges, &QTableView::clicked, this,
            [chooseRange](const QModelIndex& index) { chooseRange(index.row()); });
    connect(tbloverlaps, &QTableView::clicked, this,
            [chooseOverlap](const QModelIndex& index) { chooseOverlap(index.row()); });
    // Rows chosen by key run the same lambdas as clicks, so both ways send the same signal.
    connect(RowTableKeys::Install(tblranges), &RowTableKeys::rowChosen, this, chooseRange);
    connect(RowTableKeys::Install(tbloverlaps), &RowTableKeys::rowChosen, this, chooseOverlap);
    // A double click (or the menu) also opens the Hex View on the range.
    connect(tblranges, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The first click of the pair has already sent rangeChosen, so a double click sends that
        // signal and then rangeShown.
        const WrittenRange& r =
            context_.state.Written.Ranges()[static_cast<std::size_t>(index.row())];
        emit rangeShown(r.first, r.last);
    });
    // Zooming or panning leaves the ranges as they are, so this updates the view's text, button
    // and ruler without resetting the tables.
    connect(picmap, &MapBar::viewChanged, this, &FrmMap::updateView);
    connect(cmdwholeimage, &QPushButton::clicked, picmap, &MapBar::showWholeImage);
    connect(cmdfillgaps, &QPushButton::clicked, this,
            [this] { context_.windows.openFillGaps(this); });
    // The ranges table's own menu; a right click picks the row it is on.
    tblranges->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnushowhex = Named(new QAction(QStringLiteral("Show in Hex View"), tblranges), "mnushowhex");
    mnucopyrange = Named(new QAction(QStringLiteral("Copy Range"), tblranges), "mnucopyrange");
    tblranges->addAction(mnushowhex);
    tblranges->addAction(mnucopyrange);
    connect(mnushowhex, &QAction::triggered, this, [this] {
        if (const std::optional<WrittenRange> r = currentRange()) {
            emit rangeShown(r->first, r->last);
        }
    });
    connect(mnucopyrange, &QAction::triggered, this, [this] {
        if (const std::optional<WrittenRange> r = currentRange()) {
            QApplication::clipboard()->setText(AddressText(r->first) + QLatin1Char('-') +
                                               AddressText(r->last));
        }
    });
    mnuexportrange =
        Named(new QAction(QStringLiteral("Export Range…"), tblranges), "mnuexportrange");
    tblranges->addAction(mnuexportrange);
    connect(mnuexportrange, &QAction::triggered, this, [this] {
        const int row = tblranges->currentIndex().row();
        const std::vector<WrittenRange>& ranges = context_.state.Written.Ranges();
        // The same bounds check as in currentRange(): with no current row the index is -1 and
        // nothing opens.
        if (row >= 0 && static_cast<std::size_t>(row) < ranges.size()) {
            const WrittenRange& r = ranges[static_cast<std::size_t>(row)];
            context_.windows.openExportForRange(this, r.first, r.last);
        }
    });

    mnuclearrange = Named(new QAction(QStringLiteral("Clear Range"), tblranges), "mnuclearrange");
    tblranges->addAction(mnuclearrange);
    connect(mnuclearrange, &QAction::triggered, this, [this] {
        // currentRange() gives a copy, so r keeps its addresses even if clearing rebuilds the list
        // it came from. The dump is reset after the clear so that it reads the changed state.
        if (const std::optional<WrittenRange> r = currentRange()) {
            ClearRange(context_.state, r->first, r->last);
            context_.mainWindow.resetDump();
        }
    });

    FileDropTarget::Install(*this, context_);
    RestoreGeometry(*this, context_.settings, keys::MapGeometry);
    // The splitter's state is binary and is kept in the settings as Base64 text. It is restored
    // once both panes are in place; restoreState() turns down bytes that are no saved state and
    // leaves the sizes alone.
    const QByteArray split = QByteArray::fromBase64(
        QByteArray::fromStdString(context_.settings.Read(keys::MapSplitter)));
    spltables->restoreState(split);
}

// The widget already counts as visible when this event arrives, so refresh() does not return
// early.
void FrmMap::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// For example, one range of 4096 bytes in an image of 65536 gives "1 range, 4096 bytes written
// (6.25% of the image), 0 overlaps". An image of size 0 gives 0.00% instead of a division by zero.
// The overlaps are counted with OverlapCount(), which can exceed the number of rows listed.
QString FrmMap::summaryText() const {
    const SharedState& state = context_.state;
    const WrittenRanges& written = state.Written;
    const std::int64_t bytes = written.BytesWritten();
    const double share = state.Buffer.Size > 0 ? 100.0 * static_cast<double>(bytes) /
                                                     static_cast<double>(state.Buffer.Size)
                                               : 0.0;
    const auto count = [](std::uint64_t n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QString text = count(written.Ranges().size(), "range", "ranges") + QStringLiteral(", ") +
                   count(static_cast<std::uint64_t>(bytes), "byte", "bytes") +
                   QStringLiteral(" written (%1% of the image), ").arg(share, 0, 'f', 2) +
                   count(written.OverlapCount(), "overlap", "overlaps");
    const QString lastLoad = context_.mainWindow.lastLoadText();
    if (!lastLoad.isEmpty()) {
        text += QStringLiteral("; last load ") + lastLoad;
    }
    return text;
}

// Below 10 bytes a pixel two decimals are shown, from there on none: 4096 bytes over 800 pixels
// read "5.12", 65536 bytes read "82". An empty view has no last address to show and gives an empty
// text.
QString FrmMap::viewText() const {
    const MapScale s = picmap->scale();
    if (s.viewSize <= 0) {
        return {};
    }
    const double perPixel = static_cast<double>(s.viewSize) / s.width;
    return AddressText(s.viewFirst) + QLatin1Char('-') + AddressText(s.ViewLast()) +
           QStringLiteral(", %1 bytes a pixel").arg(perPixel, 0, 'f', perPixel < 10 ? 2 : 0);
}

void FrmMap::updateView() {
    lblview->setText(viewText());
    cmdwholeimage->setEnabled(!picmap->scale().IsWhole());
    picruler->update();
}

// Goes by the table's current row, which is -1 when there is none. The upper check covers a row
// past the end of a list that has since become shorter. The range is returned as a copy.
std::optional<WrittenRange> FrmMap::currentRange() const {
    const int row = tblranges->currentIndex().row();
    const std::vector<WrittenRange>& ranges = context_.state.Written.Ranges();
    if (row < 0 || static_cast<std::size_t>(row) >= ranges.size()) {
        return std::nullopt;
    }
    return ranges[static_cast<std::size_t>(row)];
}

// Empty when every overlap counted is also kept, which refresh() takes as the sign to hide the
// label.
QString FrmMap::overlapsShownText() const {
    const WrittenRanges& written = context_.state.Written;
    const std::size_t kept = written.Overlaps().size();
    if (kept == written.OverlapCount()) {
        return {};
    }
    // A fixed locale, so that thousands are grouped with commas ("12,000") whatever the system's
    // language, in keeping with the English text.
    const QLocale grouped(QLocale::English);
    return QStringLiteral("%1 of %2 overlaps shown: each load keeps its first %3")
        .arg(grouped.toString(static_cast<qulonglong>(kept)),
             grouped.toString(static_cast<qulonglong>(written.OverlapCount())),
             grouped.toString(static_cast<qulonglong>(WrittenRanges::kMaxOverlaps)));
}

void FrmMap::refresh() {
    // A closed window is read again when it opens.
    if (!isVisible()) {
        return;
    }
    ranges_->reset();
    overlaps_->reset();
    lblsummary->setText(summaryText());
    const QString shown = overlapsShownText();
    lbloverlapsshown->setText(shown);
    lbloverlapsshown->setVisible(!shown.isEmpty());
    picmap->update();
    // Called directly, so that the view's text and the button follow new data without waiting for
    // viewChanged.
    updateView();
}

// Writes the same two keys that the constructor reads; a change to the format or key of one side
// must be made on the other too.
void FrmMap::closeEvent(QCloseEvent* event) {
    StoreGeometry(*this, context_.settings, keys::MapGeometry);
    context_.settings.Write(keys::MapSplitter, spltables->saveState().toBase64().toStdString());
    event->accept();
}

void FrmMap::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget does not close on Escape as a dialog does. Going through close() runs
    // closeEvent(), so the geometry is stored this way as well.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillon::ui
