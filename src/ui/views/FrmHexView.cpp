/*
 * Shows the image's bytes in a window of its own, with jumps, a search, an inspector and typing
 * over the bytes. The row area holds the caret and the selection; the window reads them for its
 * commands and follows the area's caret signal to update the status line and inspector. Typed and
 * pasted bytes come back from the area through two callbacks and meet in one write path, which
 * changes the image, marks the edit, closes an undo step and resets the dump. A typing group
 * number carries over between keys, so that a run of typing stays one undo step.
 */
#include "ui/views/FrmHexView.h"

#include "base/AddressText.h"
#include "entry/HexKeyFilter.h"
#include "image/RangeJumps.h"
#include "patch/EditBytes.h"
#include "patch/HexBytes.h"
#include "search/ImageSearch.h"
#include "sums/ClearRange.h"
#include "ui/views/HexReadingsPanel.h"
#include "ui/views/HexViewArea.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/FixedFont.h"
#include "ui/widgets/HexKeyFilterObject.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/WindowGeometry.h"
#include "ui/widgets/WindowOpener.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Hands Ctrl+Home and Ctrl+End typed in a field of the window to the rows.
class RowJumpsTo : public QObject {
  public:
    // The parent owns the filter, while rows is only borrowed and has to stay alive as long as key
    // events can arrive.
    RowJumpsTo(QWidget* rows, QObject* parent) : QObject(parent), rows_(rows) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers are compared whole, so Ctrl+Shift+Home stays with the field that has
            // the focus.
            if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                key->modifiers() == Qt::ControlModifier) {
                // sendEvent delivers at once and leaves the event with its owner. Returning true
                // then keeps the watched field from acting on the same key.
                QCoreApplication::sendEvent(rows_, event);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* rows_;
};

// Indexes into cbofindtype, so they must match the order in which the constructor adds Hex and
// Text.
constexpr int kFindHex = 0;
constexpr int kFindText = 1;

QString Hex8(std::int64_t address) {
    return QString::fromStdString(AddressToHex(address));
}

// An empty value means no choice was stored and gives the fallback; any text other than 1 counts
// as off.
bool StoredOn(SettingsStore& settings, SettingKey key, bool fallback) {
    const std::string stored = settings.Read(key);
    return stored.empty() ? fallback : stored == "1";
}

// What is wrong with a pattern, for the message box; positions count from 1.
QString PatternProblem(const PatternParse& parse, const QString& text, bool hex) {
    switch (parse.error) {
    case PatternError::None:
        break;
    case PatternError::Empty:
        return hex ? QStringLiteral("Enter the bytes to find, as hex pairs (?? for any byte).")
                   : QStringLiteral("Enter the text to find.");
    case PatternError::BadHex:
        return QStringLiteral("Hex pairs or ?? expected at character %1 of \"%2\".")
            .arg(parse.offset + 1)
            .arg(text);
    case PatternError::NotAscii:
        break;
    }
    // NotAscii arrives here and the character is looked up in the text itself. With an accented
    // letter as the second character, i is 1 and the message says character 2.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7F) {
            return QStringLiteral("Only ASCII text can be found: character %1 of \"%2\" is not.")
                .arg(i + 1)
                .arg(text);
        }
    }
    return {};
}

} // namespace

FrmHexView::FrmHexView(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("frmhexview"));
    setWindowTitle(QStringLiteral("Hex View"));
    SettingsStore& settings = context_.settings;

    lblgoto = Named(new QLabel(QStringLiteral("Address")), "lblgoto");
    txtgoto = Named(new QLineEdit, "txtgoto");
    txtgoto->setFont(FixedFont());
    txtgoto->setFixedWidth(
        QFontMetrics(FixedFont()).horizontalAdvance(QString(10, QLatin1Char('0'))));
    HexKeyFilterObject::Install(txtgoto, &HexKeyFilter8);
    cmdgoto = Named(new QPushButton(QStringLiteral("Go To")), "cmdgoto");
    cmdprevrange = Named(new QPushButton(QStringLiteral("Previous Range")), "cmdprevrange");
    cmdprevrange->setToolTip(QStringLiteral("The start of this or the previous written range "
                                            "(Ctrl+Up)"));
    cmdnextrange = Named(new QPushButton(QStringLiteral("Next Range")), "cmdnextrange");
    cmdnextrange->setToolTip(QStringLiteral("The start of the next written range (Ctrl+Down)"));
    chkinspector = Named(new QCheckBox(QStringLiteral("Inspector")), "chkinspector");
    chkedit = Named(new QCheckBox(QStringLiteral("Edit Bytes")), "chkedit");
    chkedit->setToolTip(QStringLiteral("Type over the bytes (Ctrl+E); Tab goes between the hex "
                                       "and the text column, Escape stops"));
    cmdcopy = Named(new QPushButton(QStringLiteral("Copy")), "cmdcopy");

    lblfind = Named(new QLabel(QStringLiteral("Find")), "lblfind");
    txtfind = Named(new QLineEdit, "txtfind");
    txtfind->setFont(FixedFont());
    txtfind->setToolTip(QStringLiteral("Hex: DE AD BE EF, spaces optional, ?? for any byte"));
    lblfind->setBuddy(txtfind);
    cbofindtype = Named(new QComboBox, "cbofindtype");
    cbofindtype->addItems({QStringLiteral("Hex"), QStringLiteral("Text")});
    chkfindcase = Named(new QCheckBox(QStringLiteral("Match Case")), "chkfindcase");
    chkfindwritten = Named(new QCheckBox(QStringLiteral("Written Bytes Only")), "chkfindwritten");
    cmdfindprev = Named(new QPushButton(QStringLiteral("Previous")), "cmdfindprev");
    cmdfindprev->setToolTip(QStringLiteral("Shift+F3"));
    cmdfindnext = Named(new QPushButton(QStringLiteral("Find Next")), "cmdfindnext");
    cmdfindnext->setToolTip(QStringLiteral("F3"));

    pichex = Named(new HexViewArea(context_.state), "pichex");
    grpinspector = new HexReadingsPanel(context_.state);
    lblstatus = Named(new QLabel, "lblstatus");
    lblstatus->setFont(FixedFont());
    lblstatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblnote = Named(new QLabel, "lblnote");

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(lblgoto);
    row->addWidget(txtgoto);
    row->addWidget(cmdgoto);
    row->addSpacing(12);
    row->addWidget(cmdprevrange);
    row->addWidget(cmdnextrange);
    row->addStretch();
    row->addWidget(chkedit);
    row->addWidget(chkinspector);
    row->addWidget(cmdcopy);
    layout->addLayout(row);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(lblfind);
    findRow->addWidget(txtfind, 1);
    findRow->addWidget(cbofindtype);
    findRow->addWidget(chkfindcase);
    findRow->addWidget(chkfindwritten);
    findRow->addWidget(cmdfindprev);
    findRow->addWidget(cmdfindnext);
    layout->addLayout(findRow);
    auto* middle = new QHBoxLayout;
    middle->addWidget(pichex, 1);
    middle->addWidget(grpinspector);
    layout->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblstatus, 1);
    bottom->addWidget(lblnote);
    layout->addLayout(bottom);

    // The stored choices go in before the connections are made, so restoring them runs no handler
    // and writes nothing back. For the same reason the state of chkfindcase and the inspector's
    // visibility have to be set by hand here.
    cbofindtype->setCurrentIndex(settings.Read(keys::HexFindType) == "Text" ? kFindText : kFindHex);
    chkfindcase->setChecked(StoredOn(settings, keys::HexFindCase, false));
    chkfindwritten->setChecked(StoredOn(settings, keys::HexFindWritten, false));
    chkfindcase->setEnabled(cbofindtype->currentIndex() == kFindText);
    const bool inspector = StoredOn(settings, keys::HexInspector, true);
    chkinspector->setChecked(inspector);
    grpinspector->setVisible(inspector);
    resize(pichex->minimumWidth() + (inspector ? grpinspector->sizeHint().width() : 0) + 24, 520);

    connect(cmdgoto, &QPushButton::clicked, this, &FrmHexView::goTo);
    connect(txtgoto, &QLineEdit::returnPressed, this, &FrmHexView::goTo);
    connect(cmdcopy, &QPushButton::clicked, this, &FrmHexView::copy);
    connect(cmdprevrange, &QPushButton::clicked, this, &FrmHexView::previousRange);
    connect(cmdnextrange, &QPushButton::clicked, this, &FrmHexView::nextRange);
    connect(cmdfindnext, &QPushButton::clicked, this, &FrmHexView::findNext);
    connect(cmdfindprev, &QPushButton::clicked, this, &FrmHexView::findPrevious);
    connect(txtfind, &QLineEdit::returnPressed, this, &FrmHexView::findNext);
    connect(cbofindtype, &QComboBox::currentIndexChanged, this, [this](int index) {
        chkfindcase->setEnabled(index == kFindText);
        storeFindChoices();
    });
    connect(chkfindcase, &QCheckBox::toggled, this, &FrmHexView::storeFindChoices);
    connect(chkfindwritten, &QCheckBox::toggled, this, &FrmHexView::storeFindChoices);
    connect(chkinspector, &QCheckBox::toggled, this, &FrmHexView::setInspectorShown);
    connect(chkedit, &QCheckBox::toggled, this, &FrmHexView::setEditing);
    connect(pichex, &HexViewArea::editingEscaped, chkedit, [this] { chkedit->setChecked(false); });
    pichex->setMarks(&context_.editMarks);
    // The callbacks' results tell the area what happened: for a key, whether the byte was written;
    // for a paste, how many bytes went in, with 0 for a refusal.
    pichex->setEditor([this](std::int64_t address, std::uint8_t byte,
                             bool carryOn) { return typeByte(address, byte, carryOn); },
                      [this](std::int64_t address, const QString& text, bool asText) {
                          return pasteText(address, text, asText);
                      });
    connect(pichex, &HexViewArea::copyRefused, this, &FrmHexView::refuseCopy);
    connect(pichex, &HexViewArea::caretMoved, this, &FrmHexView::updateStatus);
    // A note ("Not found: ...") is about where the caret was.
    connect(pichex, &HexViewArea::caretMoved, lblnote, &QLabel::clear);
    // Ctrl+Home and Ctrl+End are the rows' jumps to the image's ends, not the
    // find type box's first and last choice.
    cbofindtype->installEventFilter(new RowJumpsTo(pichex, cbofindtype));
    connect(pichex, &HexViewArea::menuRequested, this, [this](const QPoint& at) {
        QMenu* menu = buildContextMenu();
        menu->popup(at);
    });

    shortcut("actnextrange", QKeySequence(Qt::CTRL | Qt::Key_Down), &FrmHexView::nextRange);
    shortcut("actprevrange", QKeySequence(Qt::CTRL | Qt::Key_Up), &FrmHexView::previousRange);
    shortcut("actfindnext", QKeySequence(Qt::Key_F3), &FrmHexView::findNext);
    shortcut("actfindprev", QKeySequence(Qt::SHIFT | Qt::Key_F3), &FrmHexView::findPrevious);
    // No slot is given because the action toggles chkedit instead, which keeps the tick and the
    // editing state together.
    QAction* editBytes = shortcut("actedit", QKeySequence(Qt::CTRL | Qt::Key_E), nullptr);
    connect(editBytes, &QAction::triggered, chkedit, &QCheckBox::toggle);
    QAction* find = shortcut("actfind", QKeySequence::Find, nullptr);
    connect(find, &QAction::triggered, this, [this] {
        txtfind->setFocus(Qt::ShortcutFocusReason);
        txtfind->selectAll();
    });

    FileDropTarget::Install(*this, context_);
    // Comes after the resize above, so that a stored geometry wins over the default size.
    RestoreGeometry(*this, context_.settings, keys::HexGeometry);
}

// An action's shortcut works only once the action belongs to a widget, hence addAction; the window
// context makes it work from any field of the view. A null slot leaves the connection to the
// caller, which gets the action back for that.
QAction* FrmHexView::shortcut(const char* name, const QKeySequence& keys,
                              void (FrmHexView::*slot)()) {
    auto* action = Named(new QAction(this), name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    if (slot != nullptr) {
        connect(action, &QAction::triggered, this, slot);
    }
    return action;
}

// Skipping a hidden view loses nothing, because showEvent refreshes the rows when it comes up.
void FrmHexView::refresh() {
    if (isVisible()) {
        pichex->refresh();
    }
}

// Only fills in the address field; the rows do not move until goTo runs.
void FrmHexView::takeRange(const QString& first, const QString& /*last*/) {
    txtgoto->setText(first);
}

void FrmHexView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pichex->refresh();
    // Ctrl+E and typing work as soon as the view is up.
    pichex->setFocus(Qt::OtherFocusReason);
}

// Runs from chkedit's toggled signal, so Ctrl+E, Escape and the area's own escape all change the
// box and not the area directly. Either change ends the typing run, and the next key opens a new
// undo step.
void FrmHexView::setEditing(bool on) {
    typingGroup_ = 0;
    pichex->setEditing(on);
    if (on) {
        pichex->setFocus(Qt::OtherFocusReason);
    }
}

// Typed and pasted bytes both enter the image here. A refusal shows its reason and returns before
// any mark, undo step or redraw. The name labels the undo step and also decides whether a typing
// run may go on, so the literal passed by typeByte and the one compared below must stay the same.
bool FrmHexView::writeEdit(std::int64_t address, const std::vector<std::uint8_t>& bytes,
                           bool carryOn, const QString& name) {
    if (auto refusal = EditBytes(context_.state, address, bytes, carryOn)) {
        context_.messages.InformWithReason(QString::fromUtf8(PatchErrorText(refusal->error)),
                                           QString::fromStdString(refusal->reason));
        typingGroup_ = 0;
        return false;
    }
    // The last address is inclusive: 3 bytes at 100 mark 100 to 102. The bytes must not be empty,
    // or last would fall before first; typeByte passes one byte and pasteText turns an empty list
    // away.
    context_.editMarks.Edited(address, address + static_cast<std::int64_t>(bytes.size()) - 1);
    // The open group is handed in to be joined, or 0 for a step of its own. The group that comes
    // back is kept only for typing, so a paste ends the run.
    const std::uint64_t group = context_.mainWindow.closeStep(name, carryOn ? typingGroup_ : 0);
    typingGroup_ = name == QStringLiteral("Typing") ? group : 0;
    context_.mainWindow.resetDump();
    return true;
}

// A run of typing carries on while nothing else has become a step since
// its last key: then it is one step and one put.
bool FrmHexView::typeByte(std::int64_t address, std::uint8_t byte, bool carryOn) {
    const UndoHistory& history = context_.state.History;
    // The area's wish to carry on is not enough: the group must still be the newest step, with
    // nothing undone after it. With group 7 open, a LastGroup of 8 means another step came in
    // between, and the key starts a new one.
    const bool runs =
        carryOn && typingGroup_ != 0 && history.LastGroup() == typingGroup_ && !history.CanRedo();
    return writeEdit(address, {byte}, runs, QStringLiteral("Typing"));
}

// Hex pairs as Copy writes them (spaces and line breaks between pairs), or
// in the text column the text's characters, each a byte.
std::int64_t FrmHexView::pasteText(std::int64_t address, const QString& text, bool asText) {
    std::vector<std::uint8_t> bytes;
    if (asText) {
        const QByteArray latin = text.toLatin1();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Space (0x20) to tilde (0x7E) pass; tabs and line breaks do not. The whole text is
            // checked before anything is written, so one bad character stops the paste with the
            // image unchanged.
            if (c < 0x20 || c >= 0x7F) {
                context_.messages.InformWithReason(
                    QStringLiteral("Data Error!"),
                    QStringLiteral("character %1 of the text is no printable ASCII character")
                        .arg(i + 1));
                return 0;
            }
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
    } else {
        QString spaced = text;
        // Turns rows copied on several lines into one line, so that the parser meets spaces where
        // the line breaks and tabs were.
        for (QChar& c : spaced) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
                c = QLatin1Char(' ');
            }
        }
        const ParsedHexBytes parsed = ParseHexBytes(spaced.toStdString());
        if (parsed.error) {
            context_.messages.InformWithReason(QStringLiteral("Data Error!"),
                                               QString::fromStdString(HexBytesErrorText(parsed)));
            return 0;
        }
        bytes = parsed.bytes;
    }
    if (bytes.empty()) {
        context_.messages.InformWithReason(QStringLiteral("Data Error!"),
                                           QStringLiteral("nothing to paste"));
        return 0;
    }
    // Passing false for carryOn makes each paste an undo step of its own, even in the middle of
    // typing.
    if (!writeEdit(address, bytes, false, QStringLiteral("Paste"))) {
        return 0;
    }
    return static_cast<std::int64_t>(bytes.size());
}

void FrmHexView::clearSelection() {
    const std::int64_t first = pichex->selectionFirst();
    const std::int64_t last = pichex->selectionLast();
    // First greater than last is how the area reports that nothing is selected; the status line,
    // the menu and the checksum test for the same.
    if (first > last) {
        return;
    }
    // Ends the typing run, so that bytes typed after the clear do not join a step from before it.
    typingGroup_ = 0;
    ClearRange(context_.state, first, last);
    context_.mainWindow.resetDump();
}

// Setting the field's text starts no jump, since goTo is connected to Return and the button only;
// the area is moved directly.
void FrmHexView::showAddress(std::int64_t address) {
    txtgoto->setText(Hex8(address));
    pichex->showAddress(address);
}

// The next caret move clears the note, so a caller has to move first and set the note afterwards,
// as the step between differences does with showRange.
void FrmHexView::showNote(const QString& text) {
    lblnote->setText(text);
}

void FrmHexView::showRange(std::int64_t first, std::int64_t last) {
    // The field gets the first address only, while reveal is given both ends so that the whole
    // range is shown and not just its start.
    txtgoto->setText(Hex8(first));
    pichex->showAddress(first);
    pichex->reveal(first, last);
    pichex->setFocus();
}

// Through the dump view's own check: completed to 8 digits first, and its
// message for an empty field or an address outside the image. The dump
// view's address stays as it is.
void FrmHexView::goTo() {
    std::string text = FieldText(txtgoto);
    std::int64_t address = 0;
    const std::optional<FieldError> failure =
        CheckDumpAddress(context_.state.Buffer, text, address, DumpMove::Show);
    ShowFieldText(txtgoto, text);
    if (failure) {
        Refuse(context_.messages, *failure);
        return;
    }
    pichex->showAddress(address);
    pichex->setFocus();
}

void FrmHexView::refuseCopy() {
    const QLocale english(QLocale::English);
    const std::int64_t selected = pichex->selectionLast() - pichex->selectionFirst() + 1;
    // The shift by 20 turns bytes into MiB, so 1048576 bytes read as 1. Both byte counts are
    // formatted in the English locale, whatever the system's own is.
    context_.messages.InformWithReason(
        QStringLiteral("Selection Too Large to Copy!"),
        QStringLiteral("At most %1 MiB (%2 bytes) are copied at once; the selection has %3 bytes.")
            .arg(HexViewArea::kMaxCopyBytes >> 20)
            .arg(english.toString(static_cast<qlonglong>(HexViewArea::kMaxCopyBytes)),
                 english.toString(static_cast<qlonglong>(selected))));
}

void FrmHexView::nextRange() {
    const std::int64_t caret = pichex->caret();
    const std::optional<std::int64_t> to = NextRangeStart(context_.state.Written, caret);
    // A start outside the image counts as none, since the rows cannot show it. The caret stays
    // where it is in that case, so the note remains until the next move.
    if (!to || !context_.state.Buffer.Contains(*to)) {
        lblnote->setText(QStringLiteral("No written range after ") + Hex8(caret));
        return;
    }
    lblnote->clear();
    pichex->reveal(*to, *to);
}

// Mirrors nextRange, but from inside a range it goes to that range's own start first and reaches
// the one before on the next call.
void FrmHexView::previousRange() {
    const std::int64_t caret = pichex->caret();
    const std::optional<std::int64_t> to = PreviousRangeStart(context_.state.Written, caret);
    if (!to || !context_.state.Buffer.Contains(*to)) {
        lblnote->setText(QStringLiteral("No written range before ") + Hex8(caret));
        return;
    }
    lblnote->clear();
    pichex->reveal(*to, *to);
}

void FrmHexView::findNext() {
    find(true);
}
void FrmHexView::findPrevious() {
    find(false);
}

void FrmHexView::find(bool forward) {
    const SharedState& state = context_.state;
    const QString text = txtfind->text();
    const bool hex = cbofindtype->currentIndex() == kFindHex;
    const PatternParse parse = hex ? ParseHexPattern(text.toStdString())
                                   : ParseTextPattern(text.toStdString(), chkfindcase->isChecked());
    if (!parse.ok()) {
        context_.messages.Inform(PatternProblem(parse, text, hex));
        txtfind->setFocus();
        return;
    }
    // An empty image ends the search without a message; a bad pattern has been reported by then,
    // whatever the image holds.
    if (state.Buffer.Size <= 0) {
        return;
    }
    // From the caret; past the match shown, so that F3 goes on to the next.
    const std::int64_t first = pichex->selectionFirst();
    // True while the last match is still the selection. With a match shown at 100, the search goes
    // on at 101 and not past the match's end, so overlapping matches are found too: AA AA in AA AA
    // AA turns up at offset 0 and then at 1. After any other move the search starts at the
    // selection itself.
    const bool onMatch = first == matchFirst_ && pichex->selectionLast() == matchLast_;
    const SearchScope scope =
        chkfindwritten->isChecked() ? SearchScope::WrittenOnly : SearchScope::WholeImage;
    std::optional<FoundMatch> found;
    {
        BusyGuard busy{cmdfindnext, cmdfindprev};
        // Searching backward needs no test for a shown match, since starting one below the
        // selection leaves it behind anyway.
        found = forward
                    ? FindForward(state.Buffer, state.Written, parse.pattern, scope,
                                  onMatch ? first + 1 : first)
                    : FindBackward(state.Buffer, state.Written, parse.pattern, scope, first - 1);
    }
    if (!found) {
        // Forgets the last match, so that the next search forward starts at the selection itself
        // and not one past it.
        matchFirst_ = matchLast_ = -1;
        lblnote->setText(QStringLiteral("Not found: ") + text);
        return;
    }
    matchFirst_ = found->first;
    // Inclusive, to compare with the selection's last byte: 4 bytes found at 100 end at 103.
    matchLast_ = found->first + static_cast<std::int64_t>(parse.pattern.size()) - 1;
    // Has to come before the note is set: moving the caret clears lblnote, and the text about
    // wrapping would be lost.
    pichex->reveal(matchFirst_, matchLast_);
    lblnote->setText(!found->wrapped ? QString()
                     : forward       ? QStringLiteral("Wrapped to the image's start")
                                     : QStringLiteral("Wrapped to the image's end"));
}

// Any one change writes all three choices. The words Text and Hex and the digit 1 are what the
// constructor compares with when it reads them back.
void FrmHexView::storeFindChoices() {
    SettingsStore& settings = context_.settings;
    settings.Write(keys::HexFindType, cbofindtype->currentIndex() == kFindText ? "Text" : "Hex");
    settings.Write(keys::HexFindCase, chkfindcase->isChecked() ? "1" : "0");
    settings.Write(keys::HexFindWritten, chkfindwritten->isChecked() ? "1" : "0");
}

void FrmHexView::setInspectorShown(bool shown) {
    grpinspector->setVisible(shown);
    context_.settings.Write(keys::HexInspector, shown ? "1" : "0");
    if (shown) {
        // updateStatus passes over a panel that is switched off, so it may still show an old
        // address and is brought to the caret here.
        grpinspector->showAt(pichex->caret());
    }
}

QString FrmHexView::statusText() const {
    const std::int64_t first = pichex->selectionFirst();
    const std::int64_t last = pichex->selectionLast();
    if (first > last) {
        return {};
    }
    // Both ends count: 100 to 10F gives a size of 10 in hex, followed by 16 in decimal.
    const std::int64_t size = last - first + 1;
    QString text = QStringLiteral("Caret %1   Selection %2-%3   Size %4 (%5)")
                       .arg(Hex8(pichex->caret()), Hex8(first), Hex8(last), Hex8(size))
                       .arg(size);
    if (context_.editMarks.Any(context_.state.Written)) {
        text += QStringLiteral("   Orange: edited, not yet saved");
    }
    if (pichex->editing()) {
        text += pichex->column() == HexViewArea::Column::Hex
                    ? QStringLiteral("   Editing hex (Tab: text)")
                    : QStringLiteral("   Editing text (Tab: hex)");
    }
    return text;
}

void FrmHexView::updateStatus() {
    lblstatus->setText(statusText());
    // A child of a hidden window is not visible either, so the second test keeps the panel at the
    // caret before the view first shows. Only a panel switched off in a visible view is skipped,
    // and setInspectorShown catches it up later.
    if (grpinspector->isVisible() || !isVisible()) {
        grpinspector->showAt(pichex->caret());
    }
}

// A new menu is built for each request, with its entries enabled by the selection of that moment.
// The caller uses popup, which returns at once, so the menu has to delete itself on closing;
// otherwise the menus would pile up as children of the window.
QMenu* FrmHexView::buildContextMenu() {
    auto* menu = Named(new QMenu(this), "mnuhexcontext");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selected = pichex->selectionFirst() <= pichex->selectionLast();
    QAction* copyAction = Named(menu->addAction(QStringLiteral("Copy")), "mnuhexcopy");
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selected);
    connect(copyAction, &QAction::triggered, this, &FrmHexView::copy);
    QAction* checksum =
        Named(menu->addAction(QStringLiteral("Checksum of Selection…")), "mnuhexchecksum");
    checksum->setEnabled(selected);
    connect(checksum, &QAction::triggered, this, &FrmHexView::checksumOfSelection);
    QAction* exportAction =
        Named(menu->addAction(QStringLiteral("Export Selection…")), "mnuhexexport");
    exportAction->setEnabled(selected);
    connect(exportAction, &QAction::triggered, this, [this] {
        // The selection is read again when the entry is chosen, not taken from the time the menu
        // was built, and is tested once more in case it is empty by then.
        const std::int64_t first = pichex->selectionFirst();
        const std::int64_t last = pichex->selectionLast();
        if (first <= last) {
            context_.windows.openExportForRange(this, first, last);
        }
    });
    QAction* patch = Named(menu->addAction(QStringLiteral("Patch Selection…")), "mnuhexpatch");
    patch->setEnabled(selected);
    connect(patch, &QAction::triggered, this, [this] {
        const std::int64_t first = pichex->selectionFirst();
        const std::int64_t last = pichex->selectionLast();
        if (first <= last) {
            context_.windows.openPatchForSelection(this, first, last);
        }
    });
    QAction* clear = Named(menu->addAction(QStringLiteral("Clear Range")), "mnuhexclear");
    clear->setEnabled(selected);
    connect(clear, &QAction::triggered, this, &FrmHexView::clearSelection);
    return menu;
}

void FrmHexView::checksumOfSelection() {
    const std::int64_t first = pichex->selectionFirst();
    const std::int64_t last = pichex->selectionLast();
    if (first <= last) {
        // The addresses go over as 8-digit text, unlike export and patch, which take them as
        // numbers.
        context_.windows.openChecksumForRange(Hex8(first), Hex8(last));
    }
}

// The area does the copying and signals copyRefused when it will not; refuseCopy then tells the
// user the limit.
void FrmHexView::copy() {
    pichex->copySelection();
}

void FrmHexView::closeEvent(QCloseEvent* event) {
    // Escape ends in close() and so passes through here too, which means that either way of
    // closing keeps the window's place.
    StoreGeometry(*this, context_.settings, keys::HexGeometry);
    event->accept();
}

void FrmHexView::keyPressEvent(QKeyEvent* event) {
    // Escape from any control of the view stops editing first, as it does
    // in the bytes; only then does it close the view.
    if (event->key() == Qt::Key_Escape) {
        if (chkedit->isChecked()) {
            // Unticking the box runs setEditing through its signal, so this one line also ends the
            // typing run and the area's editing.
            chkedit->setChecked(false);
        } else {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillon::ui
