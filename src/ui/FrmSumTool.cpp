/*
 * Runs the main window: it builds the controls and menus, makes the first image, opens the dialogs
 * and view windows, and fills the dump list. Dialogs reach back through the shared context to read
 * or set what this window shows. After the image changes, resetDump empties the dump and emits
 * imageChanged, which refreshes the view windows and renews the list of watched files. A reload
 * replays the logged steps, either on request or because a watched file changed.
 */
#include "ui/FrmSumTool.h"

#include "base/AddressText.h"
#include "entry/FieldChecks.h"
#include "entry/HexKeyFilter.h"
#include "image/DumpLines.h"
#include "load/LoadOutcomeText.h"
#include "steps/CommandPrinter.h"
#include "steps/StepReplay.h"
#include "ui/BusyGuard.h"
#include "ui/DialogWidgets.h"
#include "ui/DifferenceMarks.h"
#include "ui/FieldText.h"
#include "ui/FileDrop.h"
#include "ui/FileWatch.h"
#include "ui/FixedFont.h"
#include "ui/FrmAbout.h"
#include "ui/FrmBufAddr.h"
#include "ui/FrmChecksum.h"
#include "ui/FrmCompare.h"
#include "ui/FrmExport.h"
#include "ui/FrmHexView.h"
#include "ui/FrmLoad.h"
#include "ui/FrmLoadElf.h"
#include "ui/FrmMap.h"
#include "ui/FrmSave.h"
#include "ui/FrmStore.h"
#include "ui/FrmSum.h"
#include "ui/FrmVersion.h"
#include "ui/HexKeyFilterObject.h"
#include "ui/MapBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {
// The two texts and the two numbers below describe the same range and have to be changed together.
// It runs from 0 to 0x7FFFF, which is 0x80000 bytes or 512 KB.
const QString kDefaultFirst = QStringLiteral("00000000");
const QString kDefaultLast = QStringLiteral("0007FFFF");
constexpr std::int64_t kDefaultFirstAddress = 0x00000000;
constexpr std::int64_t kDefaultLastAddress = 0x0007FFFF;

QPushButton* Button(const char* name, const QString& caption) {
    return Named(new QPushButton(caption), name);
}

// A read-only field still lets its text be selected and copied, which a disabled one would not.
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

// The stored mark for a running watch. setWatching writes "0" for off, and startUp takes every
// text other than this one as off.
const QString kWatchOn = QStringLiteral("1");

// Adds the plural s for every number except one: 1 gives "1 step", 0 gives "0 steps" and 3 gives
// "3 steps".
QString Counted(std::uint64_t n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? "" : "s");
}

// Keeps a worker's message for the status line instead of showing a box.
class KeptMessage : public MessageSink {
  public:
    // Each call overwrites the text, so only the latest message survives; the text stays empty if
    // nothing was reported.
    void Show(const Message& message) override { text = DescribeMessage(message); }
    std::string text;
};

// The path is held as bytes, so it is decoded by Qt's rule for file names before the directory
// part is dropped.
QString FileName(const std::string& path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}
} // namespace

FrmSumTool::FrmSumTool(SharedState& state, SettingsStore& settings, UserMessages& messages,
                       QWidget* parent)
    : QMainWindow(parent), context_{state, settings, messages, *this} {
    setObjectName(QStringLiteral("frmsumtool"));
    setWindowTitle(QStringLiteral("Quillon"));
    // Made before any command can run, because openMemoryMap, openHexView and openCompare use it
    // without a null check.
    differences_ = new DifferenceMarks(this);
    FileDropTarget::Install(*this, context_);
    // The order of these four calls matters: connectCommands and startUp use the controls and
    // actions that the two builders create.
    buildWidgets();
    buildMenus();
    connectCommands();
    startUp();
    // startUp sets the check mark with signals blocked, so a stored watch has to be started here.
    // Without an image it is not started at all.
    if (started_ && mnuwatch->isChecked()) {
        watchFiles(true);
    }
}

// The controls are created without a parent and get one when a layout or the central widget takes
// them in; from then on Qt deletes them together with the window.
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
        // The empty third row takes the spare height and keeps both addresses at the top of the
        // frame.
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
    // There is nothing to step from until a dump has been shown: dump enables both buttons, and
    // resetDump disables them again.
    cmdeditplus->setEnabled(false);
    cmdeditminus->setEnabled(false);
    List1 = Named(new QListWidget, "List1");
    List1->setFont(fixed);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    {
        // Wide enough for a full 42-character line without scrolling.
        const QFontMetrics metrics(fixed);
        // 44 characters leave two to spare beside the longest line, and the 24 pixels come on top
        // of the text width.
        List1->setMinimumWidth(metrics.horizontalAdvance(QString(44, QLatin1Char('0'))) + 24);
        // Tall enough for kDumpLines lines and one more, measured in the same fixed font as the
        // list.
        List1->setMinimumHeight(metrics.lineSpacing() * (kDumpLines + 1) + 12);
        // Ten digits wide, two more than an eight-digit address needs.
        txteditaddr->setFixedWidth(metrics.horizontalAdvance(QString(10, QLatin1Char('0'))));
        for (QPushButton* step : {cmdeditplus, cmdeditminus}) {
            // Both buttons are measured by "+", so their widths do not depend on their own
            // captions.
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

void FrmSumTool::buildMenus() {
    mnufile = menuBar()->addMenu(QStringLiteral("File(&F)"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuload = Named(mnufile->addAction(QStringLiteral("Load")), "mnuload");
    mnusave = Named(mnufile->addAction(QStringLiteral("Save")), "mnusave");
    mnuexit = Named(mnufile->addAction(QStringLiteral("Exit")), "mnuexit");

    mnusetup = menuBar()->addMenu(QStringLiteral("Set Up(&S)"));
    mnusetup->setObjectName(QStringLiteral("mnusetup"));
    mnubufaddr = Named(mnusetup->addAction(QStringLiteral("Buffer Address")), "mnubufaddr");

    mnuview = menuBar()->addMenu(QStringLiteral("View(&V)"));
    mnuview->setObjectName(QStringLiteral("mnuview"));
    mnumap = Named(mnuview->addAction(QStringLiteral("Memory Map")), "mnumap");
    mnuhexview = Named(mnuview->addAction(QStringLiteral("Hex View")), "mnuhexview");

    mnutools = menuBar()->addMenu(QStringLiteral("Tools(&T)"));
    mnutools->setObjectName(QStringLiteral("mnutools"));
    mnuchecksum = Named(mnutools->addAction(QStringLiteral("Checksum")), "mnuchecksum");
    mnuexport = Named(mnutools->addAction(QStringLiteral("Export…")), "mnuexport");
    mnucompare = Named(mnutools->addAction(QStringLiteral("Compare…")), "mnucompare");
    mnuloadelf = Named(mnutools->addAction(QStringLiteral("Load ELF…")), "mnuloadelf");
    // The image's steps come last in Tools, after the tools that work on it.
    mnutools->addSeparator();
    mnucopycommand =
        Named(mnutools->addAction(QStringLiteral("Copy as Command")), "mnucopycommand");
    mnureload = Named(mnutools->addAction(QStringLiteral("Reload Files")), "mnureload");
    mnureload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuwatch = Named(mnutools->addAction(QStringLiteral("Watch Files")), "mnuwatch");
    // Only a checkable action keeps an on or off state and emits toggled, which connectCommands
    // listens to.
    mnuwatch->setCheckable(true);

    mnuhelp = menuBar()->addMenu(QStringLiteral("Help(&H)"));
    mnuhelp->setObjectName(QStringLiteral("mnuhelp"));
    mnuversion = Named(mnuhelp->addAction(QStringLiteral("Version")), "mnuversion");
    mnuabout = Named(mnuhelp->addAction(QStringLiteral("About")), "mnuabout");
}

void FrmSumTool::connectCommands() {
    // The button and the menu entry share one lambda, so both ways into a dialog behave alike.
    const auto openLoad = [this] { FrmLoad::open(context_); };
    const auto openSave = [this] { FrmSave::open(context_); };
    connect(cmdload, &QPushButton::clicked, this, openLoad);
    connect(mnuload, &QAction::triggered, this, openLoad);
    connect(cmdsave, &QPushButton::clicked, this, openSave);
    connect(mnusave, &QAction::triggered, this, openSave);
    connect(cmdbufsum, &QPushButton::clicked, this, [this] { FrmSum::open(context_); });
    connect(cmdblstore, &QPushButton::clicked, this, [this] { FrmStore::open(context_); });
    connect(mnubufaddr, &QAction::triggered, this, [this] { FrmBufAddr::open(context_); });
    connect(mnuchecksum, &QAction::triggered, this, [this] { FrmChecksum::open(context_); });
    connect(mnuexport, &QAction::triggered, this, [this] { FrmExport::open(context_); });
    // The Compare window is kept and reused, so it is opened by a method of this class, as are the
    // Memory Map and the Hex View.
    connect(mnucompare, &QAction::triggered, this, &FrmSumTool::openCompare);
    connect(mnuloadelf, &QAction::triggered, this, [this] { FrmLoadElf::open(context_); });
    connect(mnuversion, &QAction::triggered, this, [this] { FrmVersion::open(context_); });
    connect(mnuabout, &QAction::triggered, this, [this] { FrmAbout::open(context_); });
    connect(mnuexit, &QAction::triggered, this, &FrmSumTool::exitProgram);
    connect(mnumap, &QAction::triggered, this, &FrmSumTool::openMemoryMap);
    connect(mnuhexview, &QAction::triggered, this, &FrmSumTool::openHexView);
    connect(cmdbufclear, &QPushButton::clicked, this, &FrmSumTool::bufferClear);
    connect(cmdedit, &QPushButton::clicked, this, &FrmSumTool::dump);
    connect(cmdeditplus, &QPushButton::clicked, this, &FrmSumTool::dumpPlus);
    connect(cmdeditminus, &QPushButton::clicked, this, &FrmSumTool::dumpMinus);
    connect(mnucopycommand, &QAction::triggered, this, &FrmSumTool::copyAsCommand);
    connect(mnureload, &QAction::triggered, this, &FrmSumTool::reloadFiles);
    // toggled answers a click and a call of setChecked alike, so code that sets the mark without
    // blocking signals also writes the setting.
    connect(mnuwatch, &QAction::toggled, this, &FrmSumTool::setWatching);
}

void FrmSumTool::startUp() {
    SharedState& state = context_.state;
    SettingsStore& settings = context_.settings;
    // An empty text counts as not stored. Each end falls back separately, so a stored first
    // address can meet the default last address.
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
        mnuwatch->setChecked(settings.Read(keys::WatchFiles) == kWatchOn.toStdString());
    }
    if (state.NewImage(first, last)) {
        // The dump address starts at the beginning of the image, so a first press of Dump shows
        // its first bytes.
        txteditaddr->setText(txtbuffaddr->text());
        return;
    }
    // The stored range cannot be held: run with the default range instead,
    // silently; the dump address stays empty.
    txtbuffaddr->setText(kDefaultFirst);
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

// Shows and stores a new range and tells the open windows. The image itself is not touched here;
// making one for the range is left to the caller.
void FrmSumTool::setBufferRange(const QString& first, const QString& last) {
    txtbuffaddr->setText(first);
    txtbufladdr->setText(last);
    // The summary describes a load into the former range, so it goes.
    lastLoad_.clear();
    // Every pair of keys in this list gets the new range, so whatever reads those keys next starts
    // from it and not from addresses chosen for the former one.
    for (const keys::RangeKeys& range : keys::kFollowImageRange) {
        context_.settings.Write(range.first, ToStd(first));
        context_.settings.Write(range.last, ToStd(last));
    }
    // The Hex View and Compare windows receive this. One that has not been opened yet is not
    // connected and hears nothing.
    emit bufferRangeSet(first, last);
}

void FrmSumTool::setCurrentFile(const QString& name) {
    // A long name shows its start, where names differ; the whole name is in
    // the tool tip.
    Text1->setText(name);
    // setText leaves the cursor at the end, which would scroll a long name to its tail.
    Text1->setCursorPosition(0);
    Text1->setToolTip(name);
}
void FrmSumTool::setDumpAddressText(const QString& text) {
    txteditaddr->setText(text);
}

// The listed lines are out of date once the image changes, so they go, and stepping has to wait
// for the next dump.
void FrmSumTool::resetDump() {
    List1->clear();
    cmdeditplus->setEnabled(false);
    cmdeditminus->setEnabled(false);
    // The receivers run before this call returns and read the image and the step log, so both must
    // be in their final state when resetDump is called.
    emit imageChanged();
}

// Goes through the address field and dump, so an address chosen in another window gets the same
// check as a typed one. The Hex View follows only while it is visible; it is not opened for this.
void FrmSumTool::showAddress(std::int64_t address) {
    txteditaddr->setText(ToQt(AddressToHex(address)));
    dump();
    if (hexView_ != nullptr && hexView_->isVisible()) {
        hexView_->showAddress(address);
    }
}

// The dump takes only a start address, so it begins at first. In the Hex View showAddress runs
// before showRange, so the range has the last word.
void FrmSumTool::showRange(std::int64_t first, std::int64_t last) {
    showAddress(first);
    if (hexView_ != nullptr && hexView_->isVisible()) {
        hexView_->showRange(first, last);
    }
}

// Both windows are children of this one, so that they go with it; they stay
// alive when closed and come back where they were.
void FrmSumTool::openMemoryMap() {
    // The window and its connections are made once. Connecting again on each opening would make
    // one signal call its slot several times.
    if (map_ == nullptr) {
        map_ = new FrmMap(context_, this);
        connect(this, &FrmSumTool::imageChanged, map_, &FrmMap::refresh);
        connect(map_, &FrmMap::addressChosen, this, &FrmSumTool::showAddress);
        connect(map_, &FrmMap::rangeChosen, this, &FrmSumTool::showRange);
        // rangeChosen moves the Hex View only if it is already visible, while rangeShown opens it.
        // openHexView has to come first, because hexView_ may still be null.
        connect(map_, &FrmMap::rangeShown, this, [this](std::int64_t first, std::int64_t last) {
            openHexView();
            hexView_->showRange(first, last);
        });
        // The bar is searched for among the map window's children; if none is found, the marks are
        // left out there.
        if (auto* bar = map_->findChild<MapBar*>()) {
            differences_->drawOn(*bar);
        }
    }
    // show alone can leave a window that is already open behind others, so it is also raised and
    // activated.
    map_->show();
    map_->raise();
    map_->activateWindow();
}

void FrmSumTool::openHexView() {
    if (hexView_ == nullptr) {
        hexView_ = new FrmHexView(context_, this);
        connect(this, &FrmSumTool::imageChanged, hexView_, &FrmHexView::refresh);
        // This window hears of a new buffer range as well as of changed bytes; the Memory Map is
        // connected only to the latter.
        connect(this, &FrmSumTool::bufferRangeSet, hexView_, &FrmHexView::takeRange);
        differences_->stepWith(*hexView_);
    }
    hexView_->show();
    hexView_->raise();
    hexView_->activateWindow();
}

void FrmSumTool::openCompare() {
    if (compare_ == nullptr) {
        // Compare is handed the same differences_ object that the map's bar and the Hex View are
        // tied to, which links its results to those windows.
        compare_ = new FrmCompare(context_, *differences_, this);
        connect(compare_, &FrmCompare::rangeChosen, this, &FrmSumTool::showRange);
        connect(this, &FrmSumTool::bufferRangeSet, compare_, &FrmCompare::takeRange);
    }
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

void FrmSumTool::postStatus(const QString& text) {
    // No timeout is given, so the text does not expire by itself.
    statusBar()->showMessage(text);
}

// The summary is kept as well as shown. The next status text replaces it on the status line, while
// lastLoad_ holds it until another load, a reload, a buffer clear or a new range.
void FrmSumTool::reportLoad(const QString& fileName, const LoadNotes& notes, bool failed) {
    lastLoad_ = QString::fromStdString(LoadSummaryText(ToStd(fileName), notes, failed));
    postStatus(lastLoad_);
}

void FrmSumTool::copyAsCommand() {
    const StepLog& steps = context_.state.Steps;
    // The command is decoded by the same rule as the file paths elsewhere in this class, so that
    // the paths in it read the same.
    QApplication::clipboard()->setText(QFile::decodeName(CommandOf(steps).c_str()));
    postStatus(QStringLiteral("Command copied: ") + Counted(steps.steps().size(), "step"));
}

void FrmSumTool::reloadFiles() {
    reload(ReloadCause::Asked);
}

// Replays the step log to make the image again, then puts one status text together from the
// outcome, the data each load left out, the overlaps and, for a watched change, the file names.
void FrmSumTool::reload(ReloadCause cause, const QStringList& changedFiles) {
    SharedState& state = context_.state;
    KeptMessage kept;
    // A reload that was asked for reports straight to the user; one set off by a file change keeps
    // its message for the status line. The cast gives both branches a common type.
    MessageSink& sink =
        cause == ReloadCause::Asked ? static_cast<MessageSink&>(context_.messages) : kept;
    ReplayOutcome outcome;
    {
        // The buttons that load, save, clear, fill or sum are held while the image is being
        // replaced.
        BusyGuard busy{cmdload, cmdsave, cmdbufclear, cmdblstore, cmdbufsum};
        outcome = ReplaySteps(state, sink);
    }
    // The Memory Map's summary tells of the last load, as after its dialog.
    if (!outcome.loads.empty()) {
        const ReplayedLoad& last = outcome.loads.back();
        lastLoad_ = QString::fromStdString(
            LoadSummaryText(ToStd(FileName(last.path)), last.notes, last.failed));
    } else {
        // No load was replayed, so an older summary no longer applies.
        lastLoad_.clear();
    }
    // Also done after a stopped replay, because the image may have changed before the step that
    // failed.
    resetDump();

    QString text;
    if (outcome.complete()) {
        text = QStringLiteral("Reloaded: ") + Counted(outcome.total, "step");
    } else {
        // done counts the finished steps, so it is also the index of the failed one. With 2 of 5
        // steps done, the text says "step 3 of 5" and the step is read from index 2.
        text = QStringLiteral("Reload stopped at step %1 of %2")
                   .arg(outcome.done + 1)
                   .arg(outcome.total);
        // This relies on the log still holding the failed step after the replay has stopped.
        const LoggedStep& failed = state.Steps.steps()[outcome.done];
        // Only a logged load adds a file name here; other kinds of step are told by their number
        // alone.
        if (const auto* load = std::get_if<LoggedLoad>(&failed)) {
            text += QStringLiteral(" (%1)").arg(FileName(load->path));
        }
        // Empty after a reload that was asked for, since its messages went to the user directly.
        if (!kept.text.empty()) {
            text += QStringLiteral(": ") + QString::fromStdString(kept.text);
        }
    }
    // Each load tells what it left out, as it would from its dialog.
    for (const ReplayedLoad& load : outcome.loads) {
        // A load with nothing outside the image adds nothing, which keeps the status line short.
        if (load.notes.outside.count > 0) {
            text += QStringLiteral("; ") +
                    QString::fromStdString(
                        LoadSummaryText(ToStd(FileName(load.path)), load.notes, load.failed));
        }
    }
    // The image was made anew: every overlap it holds came from this reload.
    const std::uint64_t overlaps = state.Written.OverlapCount();
    if (overlaps > 0) {
        text += QStringLiteral("; ") + Counted(overlaps, "overlap");
    }
    // The names go in front of the finished text, for example "a.hex, b.hex changed. Reloaded: 3
    // steps".
    if (cause == ReloadCause::FilesChanged) {
        QStringList names;
        for (const QString& path : changedFiles) {
            names.append(QFileInfo(path).fileName());
        }
        text = names.join(QStringLiteral(", ")) + QStringLiteral(" changed. ") + text;
    }
    postStatus(text);
}

void FrmSumTool::setWatching(bool on) {
    // Only this way in writes the setting; the constructor calls watchFiles directly, because
    // there the choice has just been read.
    context_.settings.Write(keys::WatchFiles, on ? kWatchOn.toStdString() : std::string("0"));
    watchFiles(on);
}

void FrmSumTool::watchFiles(bool on) {
    if (!on) {
        // Deleting the watch also removes its connections, including the one from imageChanged,
        // whose context object it is. The null pointer then marks watching as off.
        delete watch_;
        watch_ = nullptr;
        return;
    }
    // If the watch is already running, it keeps its connections and only its file list is renewed.
    if (watch_ == nullptr) {
        watch_ = new FileWatch(this);
        connect(watch_, &FileWatch::changed, this, &FrmSumTool::filesChanged);
        // A load, a clear or a reload can change which files the log names, so the list is taken
        // again after each change of the image.
        connect(this, &FrmSumTool::imageChanged, watch_, [this] { watchLoadedFiles(); });
    }
    watchLoadedFiles();
}

void FrmSumTool::watchLoadedFiles() {
    if (watch_ == nullptr) {
        return;
    }
    QStringList paths;
    // The paths come from the step log, the same log that a reload replays.
    for (const std::string& path : context_.state.Steps.Files()) {
        paths.append(QFile::decodeName(path.c_str()));
    }
    watch_->setFiles(paths);
}

void FrmSumTool::filesChanged(const QStringList& paths) {
    // A dialog works on the image as it is: the reload waits until it is
    // closed.
    if (QApplication::activeModalWidget() != nullptr) {
        // The paths are not marked as seen on this way out, so the change stays open until the
        // watch asks again.
        watch_->askAgainLater();
        return;
    }
    // Marked before the reload and not after it, so that a change made while the files are being
    // read is not taken for one already seen.
    watch_->markSeen(paths);
    reload(ReloadCause::FilesChanged, paths);
}

// Clears without asking; the question and the closing message belong to bufferClear.
void FrmSumTool::clearBuffer() {
    setCurrentFile(QString());
    lastLoad_.clear();
    context_.state.ClearImage();
    // Comes after ClearImage, so that the windows listening to imageChanged read the cleared
    // image.
    resetDump();
}

// Stores the range as displayed. If startUp had to fall back on the default range, this replaces
// the stored range that could not be held.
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
        // Deleting a window sends it no close event, so a visible one is closed here. A null
        // pointer means it was never opened.
        if (view != nullptr && view->isVisible()) {
            view->close();
        }
    }
    event->accept();
}

void FrmSumTool::exitProgram() {
    storeRange();
    // Set before close, which runs closeEvent at once and would otherwise store the range a second
    // time.
    exiting_ = true;
    // The last window closing ends the event loop, and with it the program.
    close();
}

// Checks the address field for a plain dump or for a step either way. On success DumpAddress holds
// the address that showDump reads; on failure the user has been told, and the caller leaves the
// list alone.
bool FrmSumTool::takeDumpAddress(DumpMove move) {
    std::string text = ToStd(txteditaddr->text());
    const std::optional<FieldError> failure =
        CheckDumpAddress(context_.state.Buffer, text, context_.state.DumpAddress, move);
    // Written back even when the check fails, so the field shows the text as the check left it.
    ShowFieldText(txteditaddr, text);
    if (failure) {
        Refuse(context_.messages, *failure);
        return false;
    }
    return true;
}

// Only appends lines, so the callers clear the list first; otherwise the new dump would follow the
// old one.
void FrmSumTool::showDump() {
    for (const std::string& line : DumpLines(context_.state.Buffer, context_.state.DumpAddress)) {
        List1->addItem(ToQt(line));
    }
}

void FrmSumTool::dump() {
    // A refused address leaves the former dump and the state of the step buttons as they were.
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
    // The step works on DumpAddress, so the field is filled from it afterwards and names the
    // address that was dumped. dump needs no such line, as its address came from the field.
    txteditaddr->setText(ToQt(AddressToHex(context_.state.DumpAddress)));
}

void FrmSumTool::dumpMinus() {
    // The button is enabled only once a dump has succeeded, so there is an address to step back
    // from.
    if (!takeDumpAddress(DumpMove::Back)) {
        return;
    }
    List1->clear();
    showDump();
    txteditaddr->setText(ToQt(AddressToHex(context_.state.DumpAddress)));
}

void FrmSumTool::bufferClear() {
    // The question comes before the guard and the clearing, so answering No leaves everything
    // unchanged.
    if (context_.messages.Ask(QStringLiteral("Buffer Clear OK?"), QStringLiteral("BufferClear"),
                              QuestionIcon::Question) == Answer::No) {
        return;
    }
    {
        // The scope ends the guard before the completion message opens.
        BusyGuard busy{cmdload, cmdsave, cmdbufclear, cmdblstore, cmdbufsum};
        clearBuffer();
    }
    context_.messages.Inform(QStringLiteral("Buffer Clear Complete!"));
}

} // namespace quillon::ui
