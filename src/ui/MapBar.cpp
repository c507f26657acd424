#include "ui/MapBar.h"

#include "ui/SourceText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace quillon::ui {

namespace {
constexpr int kBarHeight = 48;

struct Rows {
    int top;
    int height;
};

// Fills the columns of every span (first, last) in colour over rows.
// Scattered data puts thousands of ranges into one column: spans whose
// columns meet are filled as one, which paints the same pixels (the colours
// are opaque) and lets a million ranges paint in milliseconds, not a second.
template <typename Spans, typename Columns>
void FillColumns(QPainter& p, const Spans& spans, const Columns& columnsOf, Rows rows,
                 const QColor& colour) {
    int from = 0;
    int to = -1;
    const auto fill = [&] {
        if (to >= from) {
            p.fillRect(from, rows.top, to - from + 1, rows.height, colour);
        }
    };
    for (const auto& span : spans) {
        const auto [a, b] = columnsOf(span.first, span.last);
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
} // namespace

MapBar::MapBar(const SharedState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setMouseTracking(true);
    setMinimumSize(256, kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MapBar::sizeHint() const {
    return {768, kBarHeight};
}

int MapBar::columnOf(std::int64_t address) const {
    const BufferArea& image = state_.Buffer;
    if (image.Size <= 0) {
        return 0;
    }
    const std::int64_t w = std::max(1, width());
    return static_cast<int>((address - image.First) * w / image.Size);
}

std::pair<int, int> MapBar::columnsOf(std::int64_t first, std::int64_t last) const {
    const int a = columnOf(first);
    return {a, std::max(a, columnOf(last))};
}

std::optional<WrittenRange> MapBar::rangeAt(int x) const {
    // Columns grow with addresses, so the ranges' last columns are sorted.
    const std::vector<WrittenRange>& ranges = state_.Written.Ranges();
    const auto it = std::partition_point(
        ranges.begin(), ranges.end(), [&](const WrittenRange& r) { return columnOf(r.last) < x; });
    if (it != ranges.end() && columnOf(it->first) <= x) {
        return *it;
    }
    return std::nullopt;
}

std::optional<Overlap> MapBar::overlapAt(int x) const {
    for (const Overlap& o : state_.Written.Overlaps()) {
        const auto [a, b] = columnsOf(o.first, o.last);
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
    const auto columns = [this](std::int64_t first, std::int64_t last) {
        return columnsOf(first, last);
    };
    FillColumns(p, state_.Written.Ranges(), columns, {0, height()}, kWritten);
    // Overlaps take the lower half, so that what was written stays in sight.
    FillColumns(p, state_.Written.Overlaps(), columns, {height() / 2, height() - height() / 2},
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
    if (const std::optional<WrittenRange> r = rangeAt(static_cast<int>(e->position().x()))) {
        emit rangeClicked(r->first);
    }
}

} // namespace quillon::ui
