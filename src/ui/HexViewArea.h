#pragma once

#include "image/SharedState.h"

#include <QAbstractScrollArea>
#include <QColor>

namespace quillon::ui {

// The whole image, 16 bytes a row: address, hex bytes, printable
// characters; bytes nothing has written are drawn dimmed. Only the rows in
// sight are painted, so a 2 GiB image scrolls like a small one. Read-only; a
// selection of bytes (mouse, Shift+click) copies as hex text (Ctrl+C).
class HexViewArea : public QAbstractScrollArea {
    Q_OBJECT
  public:
    static constexpr int kRowBytes = 16;
    static inline const QColor kDimmed{0xA0, 0xA0, 0xA0};

    explicit HexViewArea(const SharedState& state, QWidget* parent = nullptr);

    // Scrolls address into sight at the top and selects its byte. The
    // address must lie inside the image.
    void showAddress(std::int64_t address);
    // The image changed: its range, its bytes or what is written.
    void refresh();

    // The selected addresses; first > last when nothing is selected.
    std::int64_t selectionFirst() const;
    std::int64_t selectionLast() const;
    void select(std::int64_t first, std::int64_t last);
    // The selected bytes as upper-case hex pairs, 16 to a line; empty when
    // nothing is selected or the selection is above kMaxCopyBytes.
    QString selectionHex() const;
    static constexpr std::int64_t kMaxCopyBytes = std::int64_t{16} << 20;
    // Puts selectionHex() on the clipboard; false when it was too large.
    bool copySelection();

    std::int64_t topAddress() const;
    // Where address's hex pair is drawn in the viewport; empty when it is
    // not in sight.
    QRect byteRect(std::int64_t address) const;
    // How many rows the last paint drew.
    int paintedRows() const { return paintedRows_; }

  signals:
    void copyRefused();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::int64_t rowCount() const;
    int visibleRows() const;
    void updateScrollBar();
    // The address under pos, or -1.
    std::int64_t addressAt(const QPoint& pos) const;

    const SharedState& state_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    std::int64_t anchor_ = -1;
    std::int64_t cursor_ = -1;
    int paintedRows_ = 0;
};

} // namespace quillon::ui
