#pragma once

#include "image/SharedState.h"
#include "ui/views/MapScale.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace quillon::ui {

// The image's address range as one bar, left to right: written ranges in
// one colour, overlaps in another, every range at least one pixel wide so
// that a single byte shows at every zoom. The wheel zooms around the
// pointer (down to one byte a pixel), dragging pans, a double click shows
// the whole image again. Hovering names the range under the pointer;
// clicking one reports its first address.
class MapBar : public QWidget {
    Q_OBJECT
  public:
    static inline const QColor kBlank{0xE8, 0xE8, 0xE8};
    static inline const QColor kWritten{0x2E, 0x7D, 0x32};
    static inline const QColor kOverlap{0xD3, 0x2F, 0x2F};
    // Each wheel step shows this share of the addresses shown before.
    static constexpr double kZoomStep = 0.8;

    explicit MapBar(const SharedState& state, QWidget* parent = nullptr);

    // What the bar shows now, at its present width.
    MapScale scale() const;
    // The pixel column that shows address.
    int columnOf(std::int64_t address) const;
    // The range drawn at column x (the first when several share it).
    std::optional<WrittenRange> rangeAt(int x) const;
    // What the tooltip says at column x; empty over a gap.
    QString toolTipAt(int x) const;

    // Zooms by factor (below 1: closer) around column x.
    void zoomAt(int x, double factor);
    void panBy(int dx);
    void showWholeImage();

    QSize sizeHint() const override;

  signals:
    void rangeClicked(std::int64_t first);
    // The shown addresses changed (zoom, pan, a new image).
    void viewChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::optional<Overlap> overlapAt(int x) const;
    void setView(const MapScale& view);

    const SharedState& state_;
    // The view, kept by addresses so that it survives a resize; reset when
    // the image's range changes.
    std::int64_t viewFirst_ = 0;
    std::int64_t viewSize_ = 0;
    std::int64_t imageFirst_ = 0;
    std::int64_t imageSize_ = -1;
    // A press that moves further than a few pixels pans instead of clicking.
    std::optional<QPoint> pressAt_;
    int pannedTo_ = 0;
    bool panning_ = false;
};

} // namespace quillon::ui
