#pragma once

#include "image/SharedState.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace quillon::ui {

// The whole address range of the image as one bar, left to right: written
// ranges in one colour, overlaps in another, every range at least one pixel
// wide so that a single byte shows. Hovering names the range under the
// pointer; clicking one reports its first address.
class MapBar : public QWidget {
    Q_OBJECT
  public:
    static inline const QColor kBlank{0xE8, 0xE8, 0xE8};
    static inline const QColor kWritten{0x2E, 0x7D, 0x32};
    static inline const QColor kOverlap{0xD3, 0x2F, 0x2F};

    explicit MapBar(const SharedState& state, QWidget* parent = nullptr);

    // The pixel column that shows address.
    int columnOf(std::int64_t address) const;
    // The range drawn at column x (the first when several share it).
    std::optional<WrittenRange> rangeAt(int x) const;
    // What the tooltip says at column x; empty over a gap.
    QString toolTipAt(int x) const;

    QSize sizeHint() const override;

  signals:
    void rangeClicked(std::int64_t first);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The columns first..last cover, at least one.
    std::pair<int, int> columnsOf(std::int64_t first, std::int64_t last) const;
    std::optional<Overlap> overlapAt(int x) const;

    const SharedState& state_;
};

} // namespace quillon::ui
