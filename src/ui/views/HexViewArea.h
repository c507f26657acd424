#pragma once

#include "image/SharedState.h"
#include "ui/views/HexCaret.h"
#include "ui/widgets/EditMarks.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>
#include <functional>

namespace quillon::ui {

// The whole image, 16 bytes a row from 16-byte boundaries under a column
// header: address, hex bytes, printable characters; bytes nothing has
// written are drawn dimmed, addresses outside the image left blank. Only the
// rows in sight are painted, so a 2 GiB image scrolls like a small one.
// A caret as in a hex editor: the movement keys move it, Shift (or
// dragging) selects from where it was; the selection copies as hex text
// (Ctrl+C). While editing is on, hex digits typed in the hex column set the
// caret's byte a nibble at a time, printable characters in the text column
// set it whole, Tab goes between the columns, Ctrl+Tab leaves, Ctrl+V
// pastes; the writing itself is the owner's (see setEditor).
class HexViewArea : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr int kRowBytes = 16;
    static inline const QColor kDimmed{0xA0, 0xA0, 0xA0};
    // Edited bytes not saved or exported yet.
    static inline const QColor kEdited{0xD0, 0x60, 0x00};

    explicit HexViewArea(const SharedState& state, QWidget* parent = nullptr);

    // Scrolls address's row into sight at the top and selects its byte. The
    // address must lie inside the image.
    void showAddress(std::int64_t address);
    // Selects first..last (inside the image), the caret on first, and
    // scrolls them into sight when they are not.
    void reveal(std::int64_t first, std::int64_t last);
    // The image changed: its range, its bytes or what is written.
    void refresh();

    // Editing: off at first. Turning it on or off starts at the high
    // nibble, and no typing carries on across it.
    void setEditing(bool on);
    bool editing() const { return editing_; }
    enum class Column { Hex, Text };
    Column column() const { return column_; }
    // Whether the next hex digit typed completes the caret's byte.
    bool lowNibbleNext() const { return lowNibble_; }
    // Who writes what is typed: type writes byte at address (carryOn: the
    // key follows on from the last one typed, with nothing between) and
    // returns false when refused; paste writes the clipboard's text from
    // address on (asText: the text column's characters, else hex pairs) and
    // returns how many bytes it wrote, 0 when refused.
    using TypeBytes = std::function<bool(std::int64_t address, std::uint8_t byte, bool carryOn)>;
    using PasteText =
        std::function<std::int64_t(std::int64_t address, const QString& text, bool asText)>;
    void setEditor(TypeBytes type, PasteText paste);
    // The edits drawn in kEdited (none: no marks).
    void setMarks(const EditMarks* marks) { marks_ = marks; }

    // The caret's address; the selection runs from the anchor to it.
    std::int64_t caret() const { return cursor_; }
    void moveCaret(CaretMove move, bool extend);
    // The selected addresses; first > last when nothing is selected.
    std::int64_t selectionFirst() const;
    std::int64_t selectionLast() const;
    void select(std::int64_t first, std::int64_t last);
    // The selected bytes as upper-case hex pairs, 16 to a line; empty when
    // nothing is selected or the selection is above kMaxCopyBytes.
    QString selectionHex() const;
    static constexpr std::int64_t kMaxCopyBytes = std::int64_t{16} << 20;
    // Puts selectionHex() on the clipboard, with the busy state; false when
    // it was too large.
    bool copySelection();

    // The address the first row starts at: the image's first address
    // rounded down to 16.
    std::int64_t rowBase() const;
    std::int64_t topAddress() const;
    // Where address's hex pair is drawn in the viewport; empty when it is
    // not in sight.
    QRect byteRect(std::int64_t address) const;
    // How many rows the last paint drew.
    int paintedRows() const { return paintedRows_; }
    int visibleRows() const;

  signals:
    void copyRefused();
    // The caret or the selection moved.
    void caretMoved();
    // A right click at globalPos (the caret moved there unless it was
    // inside the selection).
    void menuRequested(const QPoint& globalPos);
    // Escape while editing: the owner turns editing off.
    void editingEscaped();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

  private:
    std::int64_t rowCount() const;
    void updateScrollBar();
    // The address under pos, or -1; with clamp, the nearest byte of the
    // image to a point outside the rows (for dragging past the edge).
    std::int64_t addressAt(const QPoint& pos, bool clamp = false) const;
    void setCaret(std::int64_t address, bool extend);
    // A key typed while editing; false when it is no key for typing.
    bool typeKey(QKeyEvent* event);
    void paste();
    // Where typing starts: the selection's first byte, else the caret.
    std::int64_t typingAt() const;
    void ensureVisible(std::int64_t address);
    void dragScroll();
    int rowsTop() const;

    const SharedState& state_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    std::int64_t anchor_ = -1;
    std::int64_t cursor_ = -1;
    int paintedRows_ = 0;
    // Scrolls while a drag is held above or below the rows.
    QTimer dragTimer_;
    QPoint dragPos_;
    bool editing_ = false;
    Column column_ = Column::Hex;
    bool lowNibble_ = false;
    // The caret stands where the last key typed put it.
    bool carryOn_ = false;
    // The last key completed the image's last byte: the next one would run
    // past the end, as a put of one byte more would.
    bool pastEnd_ = false;
    const EditMarks* marks_ = nullptr;
    TypeBytes type_;
    PasteText paste_;
};

} // namespace quillon::ui
