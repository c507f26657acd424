/*
 * Draws the image's bytes as rows of hex and text and turns mouse and keys into caret moves,
 * selections and typed bytes. The vertical scroll bar's value is the top row, and painting, hit
 * testing and scrolling all derive their addresses from it and rowBase(). The selection is the
 * pair anchor_ and cursor_, both -1 while there is none; setCaret() is the common way for keys and
 * mouse to move it. Typed and pasted data goes to the owner's callbacks, so this code does not
 * write to the image itself. After the image changes, refresh() must run to bring caret and scroll
 * range back in line.
 */
#include "ui/views/HexViewArea.h"

#include "base/AddressText.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/FixedFont.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>

namespace quillon::ui {

namespace {

// Columns, in characters: the address, two spaces, 16 pairs with a space
// after each (and one more after the eighth), then the characters.
constexpr int kHexAt = 10;
constexpr int kPairChars = 3;
// 10 + 16 * 3 + 2 = 60: the 2 are the extra space after the eighth pair and one more before the
// characters. A whole row is then 76 characters wide.
constexpr int kCharsAt = kHexAt + HexViewArea::kRowBytes * kPairChars + 2;
constexpr int kRowChars = kCharsAt + HexViewArea::kRowBytes;
constexpr int kMargin = 4;
constexpr int kDragScrollMs = 40;

int HexColumn(int i) {
    // Byte 7 starts at column 31, byte 8 at 35 because of the extra space, and byte 15 at 56.
    // Painting and hit testing both use this, so they agree on where a pair is.
    return kHexAt + i * kPairChars + (i >= 8 ? 1 : 0);
}

char Printable(std::uint8_t b) {
    return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
}

} // namespace

// The caret stays at -1 until refresh() or a selection sets it; only the scroll range is worked
// out here. The cell size is measured once from the fixed font, and all drawing and hit testing
// counts in these cells.
HexViewArea::HexViewArea(const SharedState& state, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state) {
    setFont(FixedFont());
    const QFontMetrics metrics(font());
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('0'));
    lineHeight_ = metrics.lineSpacing();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(charWidth_ * (kRowChars + 2) + 2 * kMargin + 24);
    viewport()->setCursor(Qt::IBeamCursor);
    dragTimer_.setInterval(kDragScrollMs);
    connect(&dragTimer_, &QTimer::timeout, this, &HexViewArea::dragScroll);
    // The rows are painted from the bar's value, so a change of it needs a repaint. qOverload<>
    // picks the update() without arguments, and the signal's value is dropped.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    updateScrollBar();
}

std::int64_t HexViewArea::rowBase() const {
    return RowStartOf(state_.Buffer.First);
}

std::int64_t HexViewArea::rowCount() const {
    const BufferArea& image = state_.Buffer;
    // Counted from the rounded-down base, not from First: 0x105..0x120 gives (0x120 - 0x100) / 16
    // + 1 = 3 rows, though the image has only 28 bytes. An empty image has no rows.
    return image.Size <= 0 ? 0 : (image.Last - rowBase()) / kRowBytes + 1;
}

// Below the column header.
int HexViewArea::rowsTop() const {
    return kMargin + lineHeight_;
}

int HexViewArea::visibleRows() const {
    // Counts whole rows only. At least 1 even in a tiny window, so that page moves, the scroll
    // range and the clamping in addressAt() have a row to work with.
    return std::max(1, (viewport()->height() - rowsTop()) / lineHeight_);
}

void HexViewArea::updateScrollBar() {
    // 2 GiB / 16 rows still fit the scroll bar's int.
    const auto rows = static_cast<int>(rowCount());
    // The largest value puts the last row at the bottom of the view: 100 rows with 30 in sight
    // give 0..70. Both sizes can change, so this runs after a resize as well as after a change of
    // the image.
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setSingleStep(1);
    const int contentWidth = charWidth_ * kRowChars + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexViewArea::refresh() {
    const BufferArea& image = state_.Buffer;
    if (image.Size <= 0) {
        // -1 in both marks that there is no selection; the two are set together so that neither is
        // left pointing at an address without the other.
        anchor_ = cursor_ = -1;
    } else if (!image.Contains(anchor_) || !image.Contains(cursor_)) {
        anchor_ = cursor_ = image.First;
    }
    updateScrollBar();
    viewport()->update();
    // Emitted even when the caret stayed where it was, because the byte under it may have changed.
    emit caretMoved();
}

std::int64_t HexViewArea::topAddress() const {
    return rowBase() + std::int64_t{verticalScrollBar()->value()} * kRowBytes;
}

void HexViewArea::showAddress(std::int64_t address) {
    const std::int64_t row = (address - rowBase()) / kRowBytes;
    // The bar limits the value to its range, so a row near the image's end comes into sight but
    // not at the top.
    verticalScrollBar()->setValue(static_cast<int>(row));
    select(address, address);
}

void HexViewArea::reveal(std::int64_t first, std::int64_t last) {
    anchor_ = last;
    cursor_ = first;
    // The order matters when the range is taller than the view: the second call wins, so the start
    // of the range, where the caret is, ends up in sight.
    ensureVisible(last);
    ensureVisible(first);
    viewport()->update();
    emit caretMoved();
}

// Scrolls no further than needed. With 20 rows in sight from row 0, row 25 sets the bar to 25 - 20
// + 1 = 6, which makes it the bottom row; a row above the view becomes the top one.
void HexViewArea::ensureVisible(std::int64_t address) {
    const auto row = static_cast<int>((address - rowBase()) / kRowBytes);
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value()) {
        bar->setValue(row);
    } else if (row >= bar->value() + visibleRows()) {
        bar->setValue(row - visibleRows() + 1);
    }
}

std::int64_t HexViewArea::selectionFirst() const {
    // Without a selection the two functions give 0 and -1, an empty range that fails each "first
    // <= address <= last" test without a special case. The anchor may lie after the caret, hence
    // min and max.
    return anchor_ < 0 ? 0 : std::min(anchor_, cursor_);
}
std::int64_t HexViewArea::selectionLast() const {
    return anchor_ < 0 ? -1 : std::max(anchor_, cursor_);
}

void HexViewArea::select(std::int64_t first, std::int64_t last) {
    pastEnd_ = false;
    anchor_ = first;
    cursor_ = last;
    viewport()->update();
    emit caretMoved();
}

// With extend the anchor stays and the selection grows or shrinks to address; without it, or when
// there is no anchor yet, the selection collapses to that one byte. The address must lie inside
// the image; callers check or clamp it first.
void HexViewArea::setCaret(std::int64_t address, bool extend) {
    // Any move but typing's ends a run of typing.
    carryOn_ = false;
    lowNibble_ = false;
    pastEnd_ = false;
    if (!extend || anchor_ < 0) {
        anchor_ = address;
    }
    cursor_ = address;
    ensureVisible(address);
    viewport()->update();
    emit caretMoved();
}

void HexViewArea::moveCaret(CaretMove move, bool extend) {
    const BufferArea& image = state_.Buffer;
    if (image.Size <= 0) {
        return;
    }
    // A caret outside the image would make the move start from nowhere, so it starts from the
    // first byte instead.
    const std::int64_t from = image.Contains(cursor_) ? cursor_ : image.First;
    setCaret(MoveCaret(from, move, image.First, image.Last, visibleRows()), extend);
}

QString HexViewArea::selectionHex() const {
    const std::int64_t first = selectionFirst();
    const std::int64_t last = selectionLast();
    if (first > last || last - first + 1 > kMaxCopyBytes) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto n = static_cast<std::size_t>(last - first + 1);
    // Two digits a byte and a separator between bytes, none after the last: 3 bytes take 3 * 3 - 1
    // = 8 characters. The text starts as all spaces, so the loop writes only digits and line
    // breaks.
    QByteArray text(static_cast<qsizetype>(n * 3 - 1), ' ');
    char* out = text.data();
    const std::uint8_t* bytes = state_.Buffer.At(first);
    for (std::size_t i = 0; i < n; ++i) {
        out[i * 3] = kDigits[bytes[i] >> 4];
        out[i * 3 + 1] = kDigits[bytes[i] & 0xF];
        // The separator after each 16th byte becomes a line break. Lines count from the
        // selection's first byte, not from the rows on screen, and the last byte is left out
        // because its separator would lie past the text.
        if (i + 1 < n && i % kRowBytes == kRowBytes - 1) {
            out[i * 3 + 2] = '\n';
        }
    }
    return QString::fromLatin1(text);
}

// An empty selection counts as success and leaves the clipboard as it was. The size is tested here
// as well as in selectionHex(), so that a refusal can be signalled instead of putting an empty
// text on the clipboard.
bool HexViewArea::copySelection() {
    if (selectionFirst() > selectionLast()) {
        return true;
    }
    if (selectionLast() - selectionFirst() + 1 > kMaxCopyBytes) {
        emit copyRefused();
        return false;
    }
    BusyGuard busy{this};
    QApplication::clipboard()->setText(selectionHex());
    return true;
}

QRect HexViewArea::byteRect(std::int64_t address) const {
    const std::int64_t offset = address - topAddress();
    // A row cut off at the bottom edge is painted but counts as out of sight here, since only
    // whole rows are in visibleRows().
    if (!state_.Buffer.Contains(address) || offset < 0 ||
        offset >= std::int64_t{visibleRows()} * kRowBytes) {
        return {};
    }
    const int row = static_cast<int>(offset / kRowBytes);
    const int i = static_cast<int>(offset % kRowBytes);
    return {kMargin - horizontalScrollBar()->value() + HexColumn(i) * charWidth_,
            rowsTop() + row * lineHeight_, 2 * charWidth_, lineHeight_};
}

std::int64_t HexViewArea::addressAt(const QPoint& pos, bool clamp) const {
    const BufferArea& image = state_.Buffer;
    if (image.Size <= 0) {
        return -1;
    }
    const int x = pos.x() + horizontalScrollBar()->value() - kMargin;
    int y = pos.y() - rowsTop();
    // The cell under the point, after undoing the margin and the horizontal scroll. Cells 10 to 12
    // belong to byte 0's pair, cell 60 to its character.
    const int column = x / charWidth_;
    int index = -1;
    if (x >= 0 && column >= kCharsAt && column < kRowChars) {
        index = column - kCharsAt;
    } else if (x >= 0) {
        for (int i = 0; i < kRowBytes; ++i) {
            // A pair and the space after it.
            if (column >= HexColumn(i) && column < HexColumn(i) + kPairChars) {
                index = i;
            }
        }
    }
    if (clamp) {
        if (index < 0) {
            // Left of the hex column counts as the row's first byte, otherwise as its last.
            // Together with the limit on y this gives a drag outside the rows a byte on the
            // nearest edge row.
            index = x < charWidth_ * kHexAt ? 0 : kRowBytes - 1;
        }
        y = std::clamp(y, 0, visibleRows() * lineHeight_ - 1);
    }
    if (index < 0 || y < 0) {
        return -1;
    }
    const std::int64_t address = topAddress() + std::int64_t{y / lineHeight_} * kRowBytes + index;
    if (clamp) {
        // Still needed after the point is clamped: the first and last rows may be only partly
        // inside the image, and an image may be shorter than the view.
        return std::clamp(address, image.First, image.Last);
    }
    return image.Contains(address) ? address : -1;
}

void HexViewArea::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), pal.base());
    const BufferArea& image = state_.Buffer;
    const WrittenRanges& written = state_.Written;
    const int ascent = QFontMetrics(font()).ascent();
    const int dx = kMargin - horizontalScrollBar()->value();
    const std::int64_t selFirst = selectionFirst();
    const std::int64_t selLast = selectionLast();

    // The column header: each byte's offset in its row.
    p.fillRect(0, 0, viewport()->width(), rowsTop(), pal.window());
    p.setPen(pal.color(QPalette::WindowText));
    for (int i = 0; i < kRowBytes; ++i) {
        p.drawText(dx + HexColumn(i) * charWidth_, kMargin + ascent,
                   QString::fromStdString(HexDigits(static_cast<std::uint64_t>(i), 2)));
        p.drawText(dx + (kCharsAt + i) * charWidth_, kMargin + ascent,
                   QString(QLatin1Char("0123456789ABCDEF"[i])));
    }
    if (image.Size <= 0) {
        paintedRows_ = 0;
        return;
    }

    paintedRows_ = 0;
    // One row more than fits whole, so that the strip left at the bottom shows the upper part of
    // the next row.
    const int rows = visibleRows() + 1;
    std::int64_t rowStart = topAddress();
    // The ranges are looked up once for the top row; from there rangeIndex only moves forward
    // along with the rows, which relies on the ranges being in address order.
    std::size_t rangeIndex = written.FirstEndingAtOrAfter(rowStart);
    const std::vector<WrittenRange>& ranges = written.Ranges();
    const bool focused = hasFocus();
    for (int r = 0; r < rows && rowStart <= image.Last; ++r, rowStart += kRowBytes) {
        const int y = rowsTop() + r * lineHeight_;
        // The image's bytes in this row: from..to of 0..15.
        const int from = static_cast<int>(std::max<std::int64_t>(0, image.First - rowStart));
        // For an image of 0x105..0x10A, the row at 0x100 has from 5 and to 10; the other cells
        // stay blank.
        const int to =
            static_cast<int>(std::min<std::int64_t>(kRowBytes - 1, image.Last - rowStart));
        std::array<bool, kRowBytes> isWritten{};
        while (rangeIndex < ranges.size() && ranges[rangeIndex].last < rowStart) {
            ++rangeIndex;
        }
        // k runs ahead on its own, because a range that reaches into the next row must still be
        // found there. A range 0x108..0x123 marks bytes 8..15 of row 0x100, all of row 0x110 and
        // bytes 0..3 of row 0x120.
        for (std::size_t k = rangeIndex;
             k < ranges.size() && ranges[k].first < rowStart + kRowBytes; ++k) {
            const std::int64_t a = std::max(ranges[k].first, rowStart);
            const std::int64_t b = std::min(ranges[k].last, rowStart + kRowBytes - 1);
            for (std::int64_t i = a; i <= b; ++i) {
                isWritten[static_cast<std::size_t>(i - rowStart)] = true;
            }
        }
        p.setPen(pal.color(QPalette::Text));
        p.drawText(dx, y + ascent, QString::fromStdString(AddressToHex(rowStart)));
        for (int i = from; i <= to; ++i) {
            const std::int64_t a = rowStart + i;
            const std::uint8_t byte = *image.At(a);
            const int hx = dx + HexColumn(i) * charWidth_;
            const int cx = dx + (kCharsAt + i) * charWidth_;
            const bool selected = a >= selFirst && a <= selLast;
            if (selected) {
                // Three cells cover the space after the pair, so neighbouring selected bytes join
                // up. Bytes 7 and 15 take only two, which leaves the gap in the middle and the one
                // before the characters clear.
                p.fillRect(hx, y, charWidth_ * (i == kRowBytes - 1 || i == 7 ? 2 : 3), lineHeight_,
                           pal.highlight());
                p.fillRect(cx, y, charWidth_, lineHeight_, pal.highlight());
            }
            // Marks are asked about only for written bytes. For the colour, selected wins over
            // edited, edited over written, and the rest is dimmed.
            const bool edited = marks_ != nullptr && isWritten[static_cast<std::size_t>(i)] &&
                                marks_->Marked(written, a);
            p.setPen(selected ? pal.color(QPalette::HighlightedText)
                     : edited ? kEdited
                              : (isWritten[static_cast<std::size_t>(i)] ? pal.color(QPalette::Text)
                                                                        : kDimmed));
            p.drawText(hx, y + ascent, QString::fromStdString(HexDigits(byte, 2)));
            p.drawText(cx, y + ascent, QString(QLatin1Char(Printable(byte))));
            if (a == cursor_) {
                // The caret byte framed in both columns; solid while the
                // view has the focus, dotted without it.
                // While editing, the column typed into is framed solid and
                // the other dotted.
                QPen frame(pal.color(QPalette::Text));
                frame.setWidth(focused ? 2 : 1);
                const auto style = [&](Column c) {
                    return focused && (!editing_ || column_ == c) ? Qt::SolidLine : Qt::DotLine;
                };
                p.setBrush(Qt::NoBrush);
                frame.setStyle(style(Column::Hex));
                p.setPen(frame);
                p.drawRect(hx - 1, y, 2 * charWidth_ + 1, lineHeight_ - 1);
                frame.setStyle(style(Column::Text));
                p.setPen(frame);
                p.drawRect(cx - 1, y, charWidth_ + 1, lineHeight_ - 1);
            }
        }
        ++paintedRows_;
    }
}

void HexViewArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void HexViewArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void HexViewArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void HexViewArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const std::int64_t a = addressAt(event->position().toPoint());
    if (a < 0) {
        return;
    }
    setCaret(a, (event->modifiers() & Qt::ShiftModifier) != 0);
}

void HexViewArea::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) {
        return;
    }
    dragPos_ = event->position().toPoint();
    const bool outside =
        dragPos_.y() < rowsTop() || dragPos_.y() >= rowsTop() + visibleRows() * lineHeight_;
    // The pointer held still outside sends no more move events, so the timer carries the scrolling
    // on; it stops as soon as the pointer is back over the rows.
    if (outside && !dragTimer_.isActive()) {
        dragTimer_.start();
    } else if (!outside) {
        dragTimer_.stop();
    }
    const std::int64_t a = addressAt(dragPos_, true);
    if (a >= 0) {
        setCaret(a, true);
    }
}

void HexViewArea::mouseReleaseEvent(QMouseEvent* event) {
    dragTimer_.stop();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// A drag held above or below the rows scrolls a row at a time and takes
// the selection along.
void HexViewArea::dragScroll() {
    // The button may have been let go without a release event reaching this widget, so each tick
    // checks it and ends the scrolling itself.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        dragTimer_.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (dragPos_.y() < rowsTop() ? -1 : 1));
    // The pointer has not moved but the rows have, so the same point now lies on a new address.
    const std::int64_t a = addressAt(dragPos_, true);
    if (a >= 0) {
        setCaret(a, true);
    }
}

void HexViewArea::contextMenuEvent(QContextMenuEvent* event) {
    const std::int64_t a = addressAt(event->pos());
    // A click inside the selection keeps it, so that the menu can act on the whole of it.
    if (a >= 0 && (a < selectionFirst() || a > selectionLast())) {
        setCaret(a, false);
    }
    emit menuRequested(event->globalPos());
}

void HexViewArea::setEditing(bool on) {
    // The column is not reset: editing resumes in the one last used.
    editing_ = on;
    lowNibble_ = false;
    carryOn_ = false;
    pastEnd_ = false;
    viewport()->update();
    emit caretMoved();
}

void HexViewArea::setEditor(TypeBytes type, PasteText paste) {
    // Either callback may be empty: typed keys are then swallowed and paste() does nothing.
    type_ = std::move(type);
    paste_ = std::move(paste);
}

std::int64_t HexViewArea::typingAt() const {
    return selectionFirst() < selectionLast() ? selectionFirst() : cursor_;
}

// Tab goes between the columns while editing; Ctrl+Tab leaves (keyPressEvent).
bool HexViewArea::focusNextPrevChild(bool next) {
    if (editing_) {
        column_ = column_ == Column::Hex ? Column::Text : Column::Hex;
        // Half a byte typed in the hex column is not waited for any longer: on coming back, the
        // next digit is a high nibble again.
        lowNibble_ = false;
        viewport()->update();
        emit caretMoved();
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// While editing, the keys it types are its own, before any shortcut of
// the window (Escape, a letter of a menu) takes them.
bool HexViewArea::event(QEvent* event) {
    if (editing_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift makes capitals and the keypad modifier comes with keypad digits, so both still
        // count as plain typing. Other combinations stay free for the window's shortcuts, except
        // Paste.
        const bool plain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
        if (key->key() == Qt::Key_Escape || key->matches(QKeySequence::Paste) ||
            (plain && !key->text().isEmpty() && key->text()[0].isPrint())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// True means the key is used up, even if it was refused or made no sense in the column; otherwise
// it would go on to the movement keys or the base class. False leaves it to keyPressEvent().
bool HexViewArea::typeKey(QKeyEvent* event) {
    const QString text = event->text();
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
        text.size() != 1 || !text[0].isPrint()) {
        return false;
    }
    const BufferArea& image = state_.Buffer;
    const std::int64_t at = typingAt();
    if (!image.Contains(at) || !type_) {
        return true;
    }
    const char16_t c = text[0].unicode();
    std::uint8_t byte = 0;
    bool completes = true;
    if (column_ == Column::Hex) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
            QApplication::beep();
            return true;
        }
        const std::uint8_t old = *image.At(at);
        // The high nibble changes the byte at once; the low one completes it.
        completes = lowNibble_ && at == cursor_;
        // Typing A then 7 on a byte 0x3C: first (0xA << 4) | 0xC = 0xAC is written and the caret
        // stays, then (0xAC & 0xF0) | 7 = 0xA7 completes it and the caret moves on.
        byte = static_cast<std::uint8_t>(completes ? (old & 0xF0) | digit
                                                   : (digit << 4) | (old & 0x0F));
    } else {
        if (c < 0x20 || c >= 0x7F) {
            QApplication::beep();
            return true;
        }
        byte = static_cast<std::uint8_t>(c);
    }
    const bool carryOn = carryOn_ && at == cursor_;
    // The caret stays on the last byte once it is complete; typing on is
    // refused, not written over it.
    const bool past = pastEnd_ && carryOn;
    // A refusal leaves the caret and the typing state untouched, so the same key can be tried
    // again.
    if (!type_(past ? at + 1 : at, byte, carryOn)) {
        return true;
    }
    const std::int64_t next = completes ? std::min(at + 1, image.Last) : at;
    // Set directly and not through setCaret(), which would clear the three flags that tell the
    // next key it carries on from this one.
    anchor_ = cursor_ = next;
    ensureVisible(next);
    carryOn_ = true;
    lowNibble_ = !completes;
    pastEnd_ = completes && at == image.Last;
    viewport()->update();
    emit caretMoved();
    return true;
}

void HexViewArea::paste() {
    const BufferArea& image = state_.Buffer;
    const std::int64_t at = typingAt();
    if (!image.Contains(at) || !paste_) {
        return;
    }
    const std::int64_t n = paste_(at, QApplication::clipboard()->text(), column_ == Column::Text);
    if (n > 0) {
        // The caret goes to the byte after the pasted ones: 4 bytes at 0x1F0 put it on 0x1F4. At
        // the image's end it stays on the last byte. Nothing moves when the paste was refused.
        setCaret(std::min(at + n, image.Last), false);
    }
}

void HexViewArea::keyPressEvent(QKeyEvent* event) {
    // The editing keys come first, so that a printable key types before anything below can take
    // it. What typeKey() turns down, such as arrows or Ctrl+C, works as it does without editing.
    if (editing_) {
        if (event->key() == Qt::Key_Escape) {
            emit editingEscaped();
            return;
        }
        if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier) != 0) {
            // Calls the base class by name, since this class's own override would only switch
            // columns while editing.
            QAbstractScrollArea::focusNextPrevChild(true);
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        if (typeKey(event)) {
            return;
        }
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        // The caret goes to the last byte, but select() does not scroll, so the view stays where
        // it is.
        select(state_.Buffer.First, state_.Buffer.Last);
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    struct Key {
        int key;
        bool control;
        CaretMove move;
    };
    static constexpr Key kKeys[] = {
        {Qt::Key_Left, false, CaretMove::Left},      {Qt::Key_Right, false, CaretMove::Right},
        {Qt::Key_Up, false, CaretMove::Up},          {Qt::Key_Down, false, CaretMove::Down},
        {Qt::Key_PageUp, false, CaretMove::PageUp},  {Qt::Key_PageDown, false, CaretMove::PageDown},
        {Qt::Key_Home, false, CaretMove::RowStart},  {Qt::Key_End, false, CaretMove::RowEnd},
        {Qt::Key_Home, true, CaretMove::ImageStart}, {Qt::Key_End, true, CaretMove::ImageEnd},
    };
    for (const Key& k : kKeys) {
        // Ctrl must match exactly: Home goes to the row's start and Ctrl+Home to the image's,
        // while Ctrl+Left is in no entry and falls through to the base class. Shift is not part of
        // the match; it extends the selection for any of these moves.
        if (event->key() == k.key && control == k.control) {
            moveCaret(k.move, shift);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace quillon::ui
