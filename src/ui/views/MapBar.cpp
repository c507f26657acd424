#include "ui/views/MapBar.h"

#include "ui/views/SourceText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {
constexpr int kBarHeight = 48;
// Pixels a press may move and still be a click.
constexpr int kClickSlack = 3;
constexpr int kWheelStep = 120;

struct Rows {
    int top;
    int height;
};

// Fills the columns of every span (first, last) in colour over rows, the
// columns clipped to the bar. Scattered data puts thousands of ranges into
// one column: spans whose columns meet are filled as one, which paints the
// same pixels (the colours are opaque) and lets a million ranges paint in
// milliseconds, not a second.
template <typename Spans, typename Visible>
void FillColumns(QPainter& p, const Spans& spans, const MapScale& scale, Visible&& visible,
                 Rows rows, const QColor& colour) {
    int from = 0;
    int to = -1;
    const auto fill = [&] {
        if (to >= from) {
            p.fillRect(from, rows.top, to - from + 1, rows.height, colour);
        }
    };
    for (const auto& span : spans) {
        if (!visible(span)) {
            continue;
        }
        auto [a, b] = scale.ColumnsOf(span.first, span.last);
        a = std::max(a, 0);
        b = std::min(b, scale.width - 1);
        if (b < a) {
            continue;
        }
        // Overlaps come in the order they were found, not by address.
        if (to >= from && from <= a && a <= to + 1) {
            to = std::max(to, b);
            continue;
        }
        fill();
        from = a;
        to = b;
    }
    fill();
}

// The ranges that meet first..last, a view over the sorted set.
struct RangesIn {
    std::vector<WrittenRange>::const_iterator from;
    std::vector<WrittenRange>::const_iterator to;
    auto begin() const { return from; }
    auto end() const { return to; }
};
} // namespace

MapBar::MapBar(const SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setMouseTracking(true);
    setMinimumSize(256, kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MapBar::sizeHint() const {
    return {768, kBarHeight};
}

MapScale MapBar::scale() const {
    const BufferArea& image = state_.Buffer;
    MapScale whole = MapScale::Whole(image.First, image.Size, width());
    if (image.First != imageFirst_ || image.Size != imageSize_ || image.Size <= 0) {
        return whole;
    }
    whole.viewFirst = viewFirst_;
    whole.viewSize = viewSize_;
    return whole.Resized(width());
}

void MapBar::setView(const MapScale& view) {
    imageFirst_ = view.imageFirst;
    imageSize_ = view.imageSize;
    if (view.viewFirst == viewFirst_ && view.viewSize == viewSize_) {
        return;
    }
    viewFirst_ = view.viewFirst;
    viewSize_ = view.viewSize;
    update();
    emit viewChanged();
}

void MapBar::zoomAt(int x, double factor) {
    setView(scale().ZoomedAt(x, factor));
}

void MapBar::panBy(int dx) {
    setView(scale().PannedBy(dx));
}

void MapBar::showWholeImage() {
    const BufferArea& image = state_.Buffer;
    setView(MapScale::Whole(image.First, image.Size, width()));
}

int MapBar::columnOf(std::int64_t address) const {
    return scale().ColumnOf(address);
}

std::optional<WrittenRange> MapBar::rangeAt(int x) const {
    // Columns grow with addresses, so the ranges' last columns are sorted.
    const MapScale s = scale();
    const std::vector<WrittenRange>& ranges = state_.Written.Ranges();
    const auto it = std::partition_point(ranges.begin(), ranges.end(), [&](const WrittenRange& r) {
        return s.ColumnOf(r.last) < x;
    });
    if (it != ranges.end() && s.ColumnOf(it->first) <= x) {
        return *it;
    }
    return std::nullopt;
}

std::optional<Overlap> MapBar::overlapAt(int x) const {
    const MapScale s = scale();
    for (const Overlap& o : state_.Written.Overlaps()) {
        const auto [a, b] = s.ColumnsOf(o.first, o.last);
        if (a <= x && x <= b) {
            return o;
        }
    }
    return std::nullopt;
}

QString MapBar::toolTipAt(int x) const {
    const std::optional<WrittenRange> r = rangeAt(x);
    if (!r) {
        return {};
    }
    const WrittenRanges& written = state_.Written;
    QString text = AddressText(r->first) + QLatin1Char('-') + AddressText(r->last) +
                   QLatin1Char(' ') + SourceTextLong(written, r->source, r->firstLine, r->lastLine);
    if (const std::optional<Overlap> o = overlapAt(x)) {
        text += QStringLiteral("\nOverlap ") + AddressText(o->first) + QLatin1Char('-') +
                AddressText(o->last) + QStringLiteral(": ") +
                SourceTextLong(written, o->source, o->firstLine, o->lastLine) +
                QStringLiteral(" over ") +
                SourceTextLong(written, o->earlier, o->earlierFirstLine, o->earlierLastLine);
    }
    return text;
}

void MapBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBlank);
    const MapScale s = scale();
    if (s.viewSize <= 0) {
        return;
    }
    const std::int64_t viewLast = s.ViewLast();
    // Only the ranges in view: a close zoom on a million ranges paints a few.
    const std::vector<WrittenRange>& ranges = state_.Written.Ranges();
    const auto from = ranges.begin() +
                      static_cast<std::ptrdiff_t>(state_.Written.FirstEndingAtOrAfter(s.viewFirst));
    const auto to = std::partition_point(
        from, ranges.end(), [&](const WrittenRange& r) { return r.first <= viewLast; });
    const auto all = [](const auto&) { return true; };
    FillColumns(p, RangesIn{from, to}, s, all, {0, height()}, kWritten);
    // Overlaps take the lower half, so that what was written stays in sight.
    const auto inView = [&](const Overlap& o) {
        return o.last >= s.viewFirst && o.first <= viewLast;
    };
    FillColumns(p, state_.Written.Overlaps(), s, inView, {height() / 2, height() - height() / 2},
                kOverlap);
}

bool MapBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = toolTipAt(help->pos().x());
        if (text.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

void MapBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    pressAt_ = e->position().toPoint();
    pannedTo_ = pressAt_->x();
    panning_ = false;
}

void MapBar::mouseMoveEvent(QMouseEvent* e) {
    if (!pressAt_ || !(e->buttons() & Qt::LeftButton)) {
        return;
    }
    const int x = static_cast<int>(e->position().x());
    if (!panning_ && std::abs(x - pressAt_->x()) <= kClickSlack) {
        return;
    }
    panning_ = true;
    setCursor(Qt::ClosedHandCursor);
    panBy(x - pannedTo_);
    pannedTo_ = x;
}

void MapBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressAt_) {
        return;
    }
    const bool click = !panning_;
    pressAt_.reset();
    panning_ = false;
    unsetCursor();
    if (!click) {
        return;
    }
    if (const std::optional<WrittenRange> r = rangeAt(static_cast<int>(e->position().x()))) {
        emit rangeClicked(r->first);
    }
}

void MapBar::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        showWholeImage();
    }
}

// Bytes a pixel change with the width.
void MapBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit viewChanged();
}

void MapBar::wheelEvent(QWheelEvent* e) {
    const int delta = e->angleDelta().y();
    if (delta == 0) {
        e->ignore();
        return;
    }
    // Up (away from the user) zooms in.
    const double steps = static_cast<double>(delta) / kWheelStep;
    zoomAt(static_cast<int>(e->position().x()), std::pow(kZoomStep, steps));
    e->accept();
}

} // namespace quillon::ui
