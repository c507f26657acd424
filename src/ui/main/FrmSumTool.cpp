/*
 * Builds the main window and ties the image in SharedState to what the user sees of it: the range
 * fields, the dump list and the Memory Map, Hex View and Compare windows. The constructor makes
 * the widgets first and then lets startUp create the image from the stored range. After that, a
 * changed image is announced through resetDump, which emits imageChanged, and a changed range
 * through setBufferRange, which emits bufferRangeSet; the other windows follow these signals. Dump
 * commands share one path: check the address, clear the list, fill it from DumpAddress. Closing
 * the window stores the range for the next start.
 */
#include "ui/main/FrmSumTool.h"

#include "base/AddressText.h"
#include "entry/FieldChecks.h"
#include "entry/HexKeyFilter.h"
#include "image/DumpLines.h"
#include "ui/main/DropWatchReload.h"
#include "ui/tools/FrmChecksum.h"
#include "ui/tools/FrmCompare.h"
#include "ui/tools/FrmExport.h"
#include "ui/tools/FrmFillGaps.h"
#include "ui/tools/FrmPatch.h"
#include "ui/views/DifferenceHooks.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/FrmMap.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/DifferenceMarks.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/FixedFont.h"
#include "ui/widgets/HexKeyFilterObject.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {
// The default range exists twice, as texts for the fields and as numbers for NewImage. Change both
// together, or the fields will name another range than the image has.
const QString kDefaultFirst = QStringLiteral("00000000");
const QString kDefaultLast = QStringLiteral("0007FFFF");
constexpr std::int64_t kDefaultFirstAddress = 0x00000000;
constexpr std::int64_t kDefaultLastAddress = 0x0007FFFF;

// Made without a parent; the layout that takes the button in hands it to its frame, which then
// owns it.
QPushButton* Button(const char* name, const QString& caption) {
    return Named(new QPushButton(caption), name);
}

// Read-only stops typing, but setText from the code still works, which is how these fields are
// filled.
QLineEdit* DisplayField(const char* name) {
    auto* field = Named(new QLineEdit, name);
    field->setReadOnly(true);
    return field;
}

QFrame* Line(const char* name) {
    auto* line = Named(new QFrame, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ToStd(const QString& text) {
    return text.toStdString();
}

} // namespace

// The two *this entries are only bound as references here, before any widget exists. The order of
// the calls below matters: startUp fills the address fields, ticks mnuwatch and may show a
// message, so widgets and menus must be there before it runs.
FrmSumTool::FrmSumTool(SharedState& state, SettingsStore& settings, UserMessages& messages,
                       QWidget* parent)
    : MainWindow(parent), context_{state, settings, messages, *this, *this, false, {}} {
    setObjectName(QStringLiteral("frmsumtool"));
    setWindowTitle(QStringLiteral("Quillon"));
    differences_ = new DifferenceMarks(this);
    FileDropTarget::Install(*this, context_);
    buildWidgets();
    buildMenus();
    connectCommands();
    startUp();
    // startUp ticks the menu item with its signals blocked, so the tick alone starts nothing.
    // watchFiles is called directly rather than setWatching, which would write the setting just
    // read back to the store. Without an image there is nothing to watch for.
    if (started_ && mnuwatch->isChecked()) {
        watchFiles(true);
    }
}

void FrmSumTool::buildWidgets() {
    const QFont fixed = FixedFont();

    Frame1 = Named(new QGroupBox(QStringLiteral("File Operation")), "Frame1");
    cmdload = Button("cmdload", QStringLiteral("File Load"));
    cmdsave = Button("cmdsave", QStringLiteral("File Save"));
    Label8 = Named(new QLabel(QStringLiteral("Current File (Func F4)")), "Label8");
    Text1 = DisplayField("Text1");
    {
        auto* layout = new QVBoxLayout(Frame1);
        layout->addWidget(Line("Line1"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cmdload);
        buttons->addWidget(cmdsave);
        layout->addLayout(buttons);
        layout->addWidget(Line("Line2"));
        layout->addWidget(Label8);
        layout->addWidget(Line("Line3"));
        layout->addWidget(Text1);
        layout->addWidget(Line("Line4"));
        layout->addWidget(Line("Line5"));
        layout->addStretch();
    }

    Frame4 = Named(new QGroupBox(QStringLiteral("Buffer Area (Func D6)")), "Frame4");
    Label3 = Named(new QLabel(QStringLiteral("First  Address")), "Label3");
    Label4 = Named(new QLabel(QStringLiteral("Last  Address")), "Label4");
    // Display only, so no length limit is set: a stored range is shown
    // exactly as it was stored.
    txtbuffaddr = DisplayField("txtbuffaddr");
    txtbufladdr = DisplayField("txtbufladdr");
    txtbuffaddr->setFont(fixed);
    txtbufladdr->setFont(fixed);
    {
        auto* layout = new QGridLayout(Frame4);
        layout->addWidget(Label3, 0, 0);
        layout->addWidget(txtbuffaddr, 0, 1);
        layout->addWidget(Label4, 1, 0);
        layout->addWidget(txtbufladdr, 1, 1);
        layout->setRowStretch(2, 1);
    }

    Frame2 = Named(new QGroupBox(QStringLiteral("Buffer Operation")), "Frame2");
    cmdbufclear = Button("cmdbufclear", QStringLiteral("Buffer Clear"));
    cmdblstore = Button("cmdblstore", QStringLiteral("Block Store"));
    cmdbufsum = Button("cmdbufsum", QStringLiteral("Buffer SUM"));
    {
        auto* layout = new QHBoxLayout(Frame2);
        layout->addWidget(cmdbufclear);
        layout->addWidget(cmdblstore);
        layout->addWidget(cmdbufsum);
    }

    Frame3 = Named(new QGroupBox(QStringLiteral("Buffer Dump")), "Frame3");
    cmdedit = Button("cmdedit", QStringLiteral("Dump"));
    Label1 = Named(new QLabel(QStringLiteral("Address")), "Label1");
    txteditaddr = Named(new QLineEdit, "txteditaddr");
    txteditaddr->setFont(fixed);
    HexKeyFilterObject::Install(txteditaddr, &HexKeyFilter8);
    cmdeditplus = Button("cmdeditplus", QStringLiteral("+"));
    cmdeditminus = Button("cmdeditminus", QStringLiteral("-"));
    // Stepping is possible only while a dump is shown: dump() enables the two buttons and
    // resetDump() disables them again.
    cmdeditplus->setEnabled(false);
    cmdeditminus->setEnabled(false);
    List1 = Named(new QListWidget, "List1");
    List1->setFont(fixed);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    {
        // Wide enough for a full 42-character line without scrolling.
        const QFontMetrics metrics(fixed);
        // Measured in the fixed font: 44 characters leave two spare beside a 42-character line,
        // and the 24 pixels come on top. The height below likewise allows one line more than
        // kDumpLines.
        List1->setMinimumWidth(metrics.horizontalAdvance(QString(44, QLatin1Char('0'))) + 24);
        List1->setMinimumHeight(metrics.lineSpacing() * (kDumpLines + 1) + 12);
        txteditaddr->setFixedWidth(metrics.horizontalAdvance(QString(10, QLatin1Char('0'))));
        // Both buttons measure the "+" caption, so they get equal widths although "-" may be
        // narrower in a proportional font.
        for (QPushButton* step : {cmdeditplus, cmdeditminus}) {
            step->setFixedWidth(step->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 28);
        }
        auto* layout = new QVBoxLayout(Frame3);
        auto* row = new QHBoxLayout;
        row->addWidget(cmdedit);
        row->addWidget(Label1);
        row->addWidget(txteditaddr);
        row->addWidget(cmdeditplus);
        row->addWidget(cmdeditminus);
        row->addStretch();
        layout->addLayout(row);
        layout->addWidget(List1);
    }

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame4, 1, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addWidget(Frame3, 1, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("statusbar"));
}

// Tries the stored range, then the default one, and clears started_ if neither image can be made.
// History is switched on and given its limit before the first image exists.
void FrmSumTool::startUp() {
    SharedState& state = context_.state;
    SettingsStore& settings = context_.settings;
    state.KeepHistory();
    state.History.SetLimit(UndoLimit(settings));
    // Each end falls back by itself: a stored first address of 00010000 with no stored last
    // address gives 00010000 to 0007FFFF.
    const std::string storedFirst = settings.Read(keys::BufFirst);
    txtbuffaddr->setText(storedFirst.empty() ? kDefaultFirst : ToQt(storedFirst));
    const std::string storedLast = settings.Read(keys::BufLast);
    txtbufladdr->setText(storedLast.empty() ? kDefaultLast : ToQt(storedLast));

    // Stored texts are converted as they are, without completing them.
    const std::int64_t first = HexToAddress(ToStd(txtbuffaddr->text()));
    const std::int64_t last = HexToAddress(ToStd(txtbufladdr->text()));
    state.ErrorFlag = kErrorNone;
    {
        // Read, not written: the watch starts once the image is there.
        const QSignalBlocker quiet(mnuwatch);
        // Only the exact text of kWatchOn ticks the item; a setting that is empty, or the "0" that
        // setWatching writes, leaves it unticked.
        mnuwatch->setChecked(settings.Read(keys::WatchFiles) == kWatchOn);
    }
    if (state.NewImage(first, last)) {
        txteditaddr->setText(txtbuffaddr->text());
        return;
    }
    // The stored range cannot be held: run with the default range instead,
    // silently; the dump address stays empty.
    txtbuffaddr->setText(kDefaultFirst);
    // Only the fields change here. The settings keep the stored range until storeRange writes what
    // the fields show then.
    txtbufladdr->setText(kDefaultLast);
    if (!state.NewImage(kDefaultFirstAddress, kDefaultLastAddress)) {
        // Not even the default image: there is nothing the program could
        // work on, and every command would reach for an image that is not
        // there. The caller ends the program without storing a range.
        started_ = false;
        Refuse(context_.messages, FieldError::OutOfMemory);
    }
}

QString FrmSumTool::bufferFirstText() const {
    return txtbuffaddr->text();
}
QString FrmSumTool::bufferLastText() const {
    return txtbufladdr->text();
}

// Shows and announces a range; the image itself is not touched, and imageChanged is not emitted.
// The summary of the last load is dropped because it told of the image before. Fields and settings
// are written before the signal, so a window that reacts to it finds the new range in both.
void FrmSumTool::setBufferRange(const QString& first, const QString& last) {
    txtbuffaddr->setText(first);
    txtbufladdr->setText(last);
    lastLoad_.clear();
    for (const keys::RangeKeys& range : keys::kFollowImageRange) {
        context_.settings.Write(range.first, ToStd(first));
        context_.settings.Write(range.last, ToStd(last));
    }
    emit bufferRangeSet(first, last);
}

void FrmSumTool::setCurrentFile(const QString& name) {
    // A long name shows its start, where names differ; the whole name is in
    // the tool tip.
    Text1->setText(name);
    // setText leaves the cursor behind the last character, which would scroll a long name to its
    // end.
    Text1->setCursorPosition(0);
    Text1->setToolTip(name);
}
void FrmSumTool::setDumpAddressText(const QString& text) {
    txteditaddr->setText(text);
}

// To be called after the image has changed, not before. The step is closed first, so that windows
// refreshing on imageChanged meet a finished step. The old lines go because they show bytes that
// may no longer be there; the address field keeps its text, so the user can dump the same place
// again.
void FrmSumTool::resetDump() {
    closeStep();
    List1->clear();
    cmdeditplus->setEnabled(false);
    cmdeditminus->setEnabled(false);
    emit imageChanged();
}

// Goes through the address field and dump(), so a chosen address meets the same check as a typed
// one. A Hex View that is closed or was never opened stays that way.
void FrmSumTool::showAddress(std::int64_t address) {
    txteditaddr->setText(ToQt(AddressToHex(address)));
    dump();
    if (hexView_ != nullptr && hexView_->isVisible()) {
        hexView_->showAddress(address);
    }
}

// The dump has no notion of a range and just starts at the first address; the Hex View gets both
// ends.
void FrmSumTool::showRange(std::int64_t first, std::int64_t last) {
    showAddress(first);
    if (hexView_ != nullptr && hexView_->isVisible()) {
        hexView_->showRange(first, last);
    }
}

// Both windows are children of this one, so that they go with it; they stay
// alive when closed and come back where they were.
void FrmSumTool::openMemoryMap() {
    // Created once, on first use. The connections belong inside this branch: made at every
    // opening, they would run each slot several times for one signal.
    if (map_ == nullptr) {
        map_ = new FrmMap(context_, this);
        connect(this, &FrmSumTool::imageChanged, map_, &FrmMap::refresh);
        connect(map_, &FrmMap::addressChosen, this, &FrmSumTool::showAddress);
        connect(map_, &FrmMap::rangeChosen, this, &FrmSumTool::showRange);
        // Unlike rangeChosen, which moves only a visible Hex View, this one opens it. openHexView
        // must come first, since it is what makes hexView_ non-null.
        connect(map_, &FrmMap::rangeShown, this, [this](std::int64_t first, std::int64_t last) {
            openHexView();
            hexView_->showRange(first, last);
        });
        if (auto* bar = map_->findChild<MapBar*>()) {
            DrawDifferencesOn(*differences_, *bar);
        }
    }
    map_->show();
    map_->raise();
    map_->activateWindow();
}

void FrmSumTool::openHexView() {
    if (hexView_ == nullptr) {
        hexView_ = new FrmHexView(context_, this);
        connect(this, &FrmSumTool::imageChanged, hexView_, &FrmHexView::refresh);
        connect(this, &FrmSumTool::bufferRangeSet, hexView_, &FrmHexView::takeRange);
        // Map, Hex View and Compare are all given the same differences_ object, made in the
        // constructor, so it does not matter which of them is opened first.
        StepDifferencesWith(*differences_, *hexView_);
    }
    hexView_->show();
    hexView_->raise();
    hexView_->activateWindow();
}

void FrmSumTool::openCompare() {
    if (compare_ == nullptr) {
        compare_ = new FrmCompare(context_, *differences_, this);
        connect(compare_, &FrmCompare::rangeChosen, this, &FrmSumTool::showRange);
        connect(this, &FrmSumTool::bufferRangeSet, compare_, &FrmCompare::takeRange);
    }
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

void FrmSumTool::openChecksumForRange(const QString& first, const QString& last) {
    FrmChecksum::openForRange(context_, first, last);
}

void FrmSumTool::openExportForRange(QWidget* parent, std::int64_t first, std::int64_t last) {
    FrmExport::openForRange(context_, parent, first, last);
}

void FrmSumTool::openFillGaps(QWidget* parent) {
    FrmFillGaps::open(context_, parent);
}

void FrmSumTool::openPatchForSelection(QWidget* parent, std::int64_t first, std::int64_t last) {
    FrmPatch::openForSelection(context_, parent, first, last);
}

// Clears without asking or reporting; bufferClear adds both. The address range stays as it is.
// resetDump comes last because it closes the undo step and tells the other windows, which must
// then find the cleared image.
void FrmSumTool::clearBuffer() {
    setCurrentFile(QString());
    lastLoad_.clear();
    context_.state.ClearImage();
    resetDump();
}

// Writes the texts as shown; startUp reads these two keys back at the next start.
void FrmSumTool::storeRange() {
    context_.settings.Write(keys::BufFirst, ToStd(txtbuffaddr->text()));
    context_.settings.Write(keys::BufLast, ToStd(txtbufladdr->text()));
}

void FrmSumTool::closeEvent(QCloseEvent* event) {
    // File -> Exit has stored the range already.
    if (!exiting_) {
        storeRange();
    }
    // The View windows go with this one (and store where they were).
    for (QWidget* view : {static_cast<QWidget*>(map_), static_cast<QWidget*>(hexView_)}) {
        // A hidden view has already been through its own close, so only visible ones are closed
        // here.
        if (view != nullptr && view->isVisible()) {
            view->close();
        }
    }
    event->accept();
}

void FrmSumTool::exitProgram() {
    storeRange();
    // Set before close(), which runs closeEvent at once; otherwise the range would be stored a
    // second time.
    exiting_ = true;
    // The last window closing ends the event loop, and with it the program.
    close();
}

// The check may change both the text and DumpAddress, and showDump reads the latter afterwards.
// False means the user has been told, and the caller must leave the list alone.
bool FrmSumTool::takeDumpAddress(DumpMove move) {
    std::string text = ToStd(txteditaddr->text());
    const std::optional<FieldError> failure =
        CheckDumpAddress(context_.state.Buffer, text, context_.state.DumpAddress, move);
    // Comes before the failure test, so the field shows the text as the check left it even when
    // the address is refused.
    ShowFieldText(txteditaddr, text);
    if (failure) {
        Refuse(context_.messages, *failure);
        return false;
    }
    return true;
}

// Only appends. Callers clear the list first, and do so after a successful check, so a refused
// address leaves the previous dump standing.
void FrmSumTool::showDump() {
    for (const std::string& line : DumpLines(context_.state.Buffer, context_.state.DumpAddress)) {
        List1->addItem(ToQt(line));
    }
}

void FrmSumTool::dump() {
    if (!takeDumpAddress(DumpMove::Show)) {
        return;
    }
    List1->clear();
    showDump();
    cmdeditplus->setEnabled(true);
    cmdeditminus->setEnabled(true);
}

void FrmSumTool::dumpPlus() {
    if (!takeDumpAddress(DumpMove::Forward)) {
        return;
    }
    List1->clear();
    showDump();
    // The move has changed DumpAddress, while the field still holds the text from before it;
    // dump() needs no such line because there the address comes from the field.
    txteditaddr->setText(ToQt(AddressToHex(context_.state.DumpAddress)));
}

void FrmSumTool::dumpMinus() {
    if (!takeDumpAddress(DumpMove::Back)) {
        return;
    }
    List1->clear();
    showDump();
    txteditaddr->setText(ToQt(AddressToHex(context_.state.DumpAddress)));
}

void FrmSumTool::bufferClear() {
    if (context_.messages.Ask(QStringLiteral("Buffer Clear OK?"), QStringLiteral("BufferClear"),
                              QuestionIcon::Question) == Answer::No) {
        return;
    }
    {
        // The block ends the busy state before the closing message opens; otherwise the buttons
        // would stay busy until the user dismissed it.
        BusyGuard busy{cmdload, cmdsave, cmdbufclear, cmdblstore, cmdbufsum};
        clearBuffer();
    }
    context_.messages.Inform(QStringLiteral("Buffer Clear Complete!"));
}

} // namespace quillon::ui
