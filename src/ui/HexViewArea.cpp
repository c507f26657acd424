/*
 * Draws the image in rows of 16 bytes and lets the user select and copy them. The vertical scroll
 * bar counts rows; topAddress() turns its value into an address, from which paintEvent(),
 * byteRect() and addressAt() work with the same column layout, so a layout change must suit all
 * three. The selection is anchor_ and cursor_, in either order, or both -1 for none;
 * selectionFirst() and selectionLast() sort them. The image is shared and only read here, so
 * refresh() must follow a change to it.
 */
#include "ui/HexViewArea.h"

#include "base/AddressText.h"
#include "ui/FixedFont.h"

#include <QApplication>
#include <QClipboard>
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
// 10 + 16 * 3 + 2 = 60: the 2 covers the extra space after the eighth pair and one more before the
// characters. A row is then 76 columns wide.
constexpr int kCharsAt = kHexAt + HexViewArea::kRowBytes * kPairChars + 2;
constexpr int kRowChars = kCharsAt + HexViewArea::kRowBytes;
constexpr int kMargin = 4;

// Byte 7 starts at column 31 and byte 8 at 35, not 34, because of the extra space between the
// halves.
int HexColumn(int i) {
    return kHexAt + i * kPairChars + (i >= 8 ? 1 : 0);
}

// Bytes outside 0x20 to 0x7E become a dot, so that each byte takes exactly one column.
char Printable(std::uint8_t b) {
    return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
}

} // namespace

HexViewArea::HexViewArea(const SharedState& state, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state) {
    setFont(FixedFont());
    const QFontMetrics metrics(font());
    // The width of one digit stands for every character; the column arithmetic holds only with a
    // fixed-pitch font.
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('0'));
    lineHeight_ = metrics.lineSpacing();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(charWidth_ * (kRowChars + 2) + 2 * kMargin + 24);
    viewport()->setCursor(Qt::IBeamCursor);
    updateScrollBar();
}

std::int64_t HexViewArea::rowCount() const {
    // Rounds up, so a partly filled last row counts: 33 bytes give (33 + 15) / 16 = 3 rows.
    return (state_.Buffer.Size + kRowBytes - 1) / kRowBytes;
}

int HexViewArea::visibleRows() const {
    // Counts whole rows only, and at least 1, so that a very low viewport still has a page step.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

void HexViewArea::updateScrollBar() {
    // 2 GiB / 16 rows still fit the scroll bar's int.
    const auto rows = static_cast<int>(rowCount());
    // The largest value puts the last row at the bottom of the view: 100 rows with 30 visible
    // scroll to 70 at most.
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setSingleStep(1);
    const int contentWidth = charWidth_ * kRowChars + 2 * kMargin;
    // Horizontal values are pixels, unlike the vertical ones, which are rows.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexViewArea::refresh() {
    const BufferArea& image = state_.Buffer;
    // One end outside the image drops the whole selection; selectionHex() reads each selected
    // address and relies on this.
    if (anchor_ >= 0 && (!image.Contains(anchor_) || !image.Contains(cursor_))) {
        anchor_ = cursor_ = -1;
    }
    updateScrollBar();
    viewport()->update();
}

std::int64_t HexViewArea::topAddress() const {
    return state_.Buffer.First + std::int64_t{verticalScrollBar()->value()} * kRowBytes;
}

void HexViewArea::showAddress(std::int64_t address) {
    const std::int64_t row = (address - state_.Buffer.First) / kRowBytes;
    // The bar clamps the value to its range, so an address on the last page is shown further down
    // than the top row.
    verticalScrollBar()->setValue(static_cast<int>(row));
    select(address, address);
}

std::int64_t HexViewArea::selectionFirst() const {
    // No selection reads as 0 to -1, which makes first > last and a length of 0.
    return anchor_ < 0 ? 0 : std::min(anchor_, cursor_);
}
std::int64_t HexViewArea::selectionLast() const {
    return anchor_ < 0 ? -1 : std::max(anchor_, cursor_);
}

void HexViewArea::select(std::int64_t first, std::int64_t last) {
    anchor_ = first;
    cursor_ = last;
    viewport()->update();
}

QString HexViewArea::selectionHex() const {
    const std::int64_t first = selectionFirst();
    const std::int64_t last = selectionLast();
    if (first > last || last - first + 1 > kMaxCopyBytes) {
        return {};
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(last - first + 1) * 3);
    for (std::int64_t a = first; a <= last; ++a) {
        text += HexDigits(*state_.Buffer.At(a), 2);
        const bool endOfLine = (a - first) % kRowBytes == kRowBytes - 1;
        // Lines are counted from the first selected byte, not from the rows on screen. With 18
        // bytes, a line break follows the 16th, a space the 17th and nothing the last.
        text += a == last ? "" : (endOfLine ? "\n" : " ");
    }
    return QString::fromStdString(text);
}

bool HexViewArea::copySelection() {
    // Nothing selected is no refusal: the clipboard keeps its content. With this case gone, an
    // empty text below can only mean a selection above the limit.
    if (selectionFirst() > selectionLast()) {
        return true;
    }
    const QString text = selectionHex();
    if (text.isEmpty()) {
        emit copyRefused();
        return false;
    }
    QApplication::clipboard()->setText(text);
    return true;
}

QRect HexViewArea::byteRect(std::int64_t address) const {
    const std::int64_t offset = address - topAddress();
    // The row cut off at the bottom edge is painted but counts as out of sight here.
    if (!state_.Buffer.Contains(address) || offset < 0 ||
        offset >= std::int64_t{visibleRows()} * kRowBytes) {
        return {};
    }
    const int row = static_cast<int>(offset / kRowBytes);
    const int i = static_cast<int>(offset % kRowBytes);
    return {kMargin - horizontalScrollBar()->value() + HexColumn(i) * charWidth_,
            kMargin + row * lineHeight_, 2 * charWidth_, lineHeight_};
}

std::int64_t HexViewArea::addressAt(const QPoint& pos) const {
    const int x = pos.x() + horizontalScrollBar()->value() - kMargin;
    const int y = pos.y() - kMargin;
    // Must come before the divisions, which round towards zero: a y of -3 would otherwise count as
    // row 0.
    if (x < 0 || y < 0) {
        return -1;
    }
    const int column = x / charWidth_;
    int index = -1;
    if (column >= kCharsAt && column < kRowChars) {
        index = column - kCharsAt;
    } else {
        for (int i = 0; i < kRowBytes; ++i) {
            // Only the two digits of a pair match. Column 35 or 36 gives byte 8, while 34, in the
            // gap, leaves index at -1.
            if (column >= HexColumn(i) && column < HexColumn(i) + 2) {
                index = i;
            }
        }
    }
    if (index < 0) {
        return -1;
    }
    const std::int64_t address = topAddress() + std::int64_t{y / lineHeight_} * kRowBytes + index;
    // A last row that is not full has columns without a byte, and there can be blank space below
    // it; both end here as -1.
    return state_.Buffer.Contains(address) ? address : -1;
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

    paintedRows_ = 0;
    // One row more than fits whole, to fill the strip at the bottom edge.
    const int rows = visibleRows() + 1;
    std::int64_t rowStart = topAddress();
    std::size_t rangeIndex = written.FirstEndingAtOrAfter(rowStart);
    const std::vector<WrittenRange>& ranges = written.Ranges();
    for (int r = 0; r < rows && rowStart <= image.Last; ++r, rowStart += kRowBytes) {
        const int y = kMargin + r * lineHeight_;
        const int n =
            static_cast<int>(std::min<std::int64_t>(kRowBytes, image.Last - rowStart + 1));
        std::array<bool, kRowBytes> isWritten{};
        // rangeIndex only moves forward, which relies on the ranges being in ascending address
        // order. A range reaching into later rows is kept, since only those ending before this row
        // are passed over.
        while (rangeIndex < ranges.size() && ranges[rangeIndex].last < rowStart) {
            ++rangeIndex;
        }
        for (std::size_t k = rangeIndex; k < ranges.size() && ranges[k].first < rowStart + n; ++k) {
            // Clips the range to this row: 0x0C to 0x25 marks bytes 0 to 5 in the row at 0x20.
            const std::int64_t a = std::max(ranges[k].first, rowStart);
            const std::int64_t b = std::min(ranges[k].last, rowStart + n - 1);
            for (std::int64_t i = a; i <= b; ++i) {
                isWritten[static_cast<std::size_t>(i - rowStart)] = true;
            }
        }
        p.setPen(pal.color(QPalette::Text));
        p.drawText(dx, y + ascent, QString::fromStdString(AddressToHex(rowStart)));
        const std::uint8_t* bytes = image.At(rowStart);
        for (int i = 0; i < n; ++i) {
            const std::int64_t a = rowStart + i;
            const int hx = dx + HexColumn(i) * charWidth_;
            const int cx = dx + (kCharsAt + i) * charWidth_;
            if (a >= selFirst && a <= selLast) {
                // Three columns take in the space after the pair, so neighbouring bytes highlight
                // as one band; bytes 7 and 15 have no close neighbour to join and stop at their
                // digits.
                p.fillRect(hx, y, charWidth_ * (i == kRowBytes - 1 || i == 7 ? 2 : 3), lineHeight_,
                           pal.highlight());
                p.fillRect(cx, y, charWidth_, lineHeight_, pal.highlight());
            }
            const bool selected = a >= selFirst && a <= selLast;
            // Selection comes before dimming, so a selected byte looks the same whether or not it
            // was written.
            p.setPen(selected ? pal.color(QPalette::HighlightedText)
                              : (isWritten[static_cast<std::size_t>(i)] ? pal.color(QPalette::Text)
                                                                        : kDimmed));
            p.drawText(hx, y + ascent, QString::fromStdString(HexDigits(bytes[i], 2)));
            p.drawText(cx, y + ascent, QString(QLatin1Char(Printable(bytes[i]))));
        }
        ++paintedRows_;
    }
}

void HexViewArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges and page steps depend on the viewport's size.
    updateScrollBar();
}

void HexViewArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const std::int64_t a = addressAt(event->position().toPoint());
    if (a < 0) {
        return;
    }
    // Shift+click moves cursor_ alone; anchor_ stays as the fixed end, so the selection can grow
    // or turn to either side of it.
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0) {
        cursor_ = a;
    } else {
        anchor_ = cursor_ = a;
    }
    viewport()->update();
}

void HexViewArea::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) {
        return;
    }
    const std::int64_t a = addressAt(event->position().toPoint());
    // Over a gap or outside the image the drag keeps the last byte it reached.
    if (a >= 0) {
        cursor_ = a;
        viewport()->update();
    }
}

void HexViewArea::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        // Selecting is not bound by kMaxCopyBytes; the limit applies when copying.
        select(state_.Buffer.First, state_.Buffer.Last);
        return;
    }
    // Other keys go to the base class, which handles scrolling with the arrow and page keys.
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace quillon::ui
