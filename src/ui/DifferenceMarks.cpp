/*
 * Keeps one list of ranges and offers it for painting and for stepping. set and clear emit
 * changed, which schedules a repaint of every bar given to drawOn; the shortcuts need no signal,
 * as they search the list when pressed. Those searches are binary, so the list must arrive sorted
 * by first address.
 */
#include "ui/DifferenceMarks.h"

#include "ui/FrmHexView.h"
#include "ui/HexViewArea.h"
#include "ui/MapBar.h"

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

namespace quillon::ui {

QColor DifferenceMarks::ColourOf(DifferenceKind kind) {
    switch (kind) {
    case DifferenceKind::Differ:
        return kDiffer;
    case DifferenceKind::OnlyInImage:
        return kOnlyInImage;
    case DifferenceKind::OnlyInFile:
        return kOnlyInFile;
    }
    return kDiffer;
}

// The ranges are taken in the order given and not sorted here.
void DifferenceMarks::set(std::vector<Difference> ranges) {
    ranges_ = std::move(ranges);
    emit changed();
}

void DifferenceMarks::clear() {
    if (!ranges_.empty()) {
        ranges_.clear();
        emit changed();
    }
}

std::optional<Difference> DifferenceMarks::after(std::int64_t address) const {
    // upper_bound passes over a range that begins exactly at address, so stepping moves on: with
    // ranges at 0x10 and 0x40, 0x10 leads to 0x40.
    const auto it =
        std::upper_bound(ranges_.begin(), ranges_.end(), address,
                         [](std::int64_t a, const Difference& d) { return a < d.first; });
    if (it == ranges_.end()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<Difference> DifferenceMarks::before(std::int64_t address) const {
    // lower_bound gives the first range that does not begin before address, so the answer is its
    // predecessor. From 0x45, inside a range that begins at 0x40, this goes back to 0x40.
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), address,
                               [](const Difference& d, std::int64_t a) { return d.first < a; });
    if (it == ranges_.begin()) {
        return std::nullopt;
    }
    return *--it;
}

void DifferenceMarks::drawOn(MapBar& bar) {
    bar.installEventFilter(this);
    connect(this, &DifferenceMarks::changed, &bar, qOverload<>(&QWidget::update));
}

// Call this once per window: a second pair of shortcuts on the same keys would make them
// ambiguous, and Qt then does not emit activated.
void DifferenceMarks::stepWith(FrmHexView& view) {
    auto* area = view.findChild<HexViewArea*>();
    if (area == nullptr) {
        return;
    }
    // A first address above the last means no selection. One less than the top address is used
    // then, so that after() can still find a range that begins on the top byte: top 0x100 searches
    // from 0xFF.
    const auto from = [area] {
        return area->selectionFirst() <= area->selectionLast() ? area->selectionFirst()
                                                               : area->topAddress() - 1;
    };
    auto* next = new QShortcut(QKeySequence(Qt::Key_F8), &view);
    next->setObjectName(QStringLiteral("keynextdifference"));
    connect(next, &QShortcut::activated, &view, [this, &view, from] {
        if (const std::optional<Difference> d = after(from())) {
            view.showAddress(d->first);
        }
    });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), &view);
    previous->setObjectName(QStringLiteral("keypreviousdifference"));
    connect(previous, &QShortcut::activated, &view, [this, &view, from] {
        if (const std::optional<Difference> d = before(from())) {
            view.showAddress(d->first);
        }
    });
}

// The bar's own event() is called directly, because sending the event would come back through this
// filter without end. The call goes through QObject, where event() is public. Returning true keeps
// Qt from delivering the paint again, which would cover the marks.
bool DifferenceMarks::eventFilter(QObject* watched, QEvent* event) {
    auto* bar = qobject_cast<MapBar*>(watched);
    if (bar == nullptr || event->type() != QEvent::Paint || ranges_.empty()) {
        return QObject::eventFilter(watched, event);
    }
    // The bar first, the marks over it.
    static_cast<QObject*>(bar)->event(event);
    paintOver(*bar);
    return true;
}

// Must run during the bar's paint event, as a painter on a widget works only then.
void DifferenceMarks::paintOver(MapBar& bar) const {
    QPainter painter(&bar);
    // A bar 20 pixels high gets marks of 5, one of 6 pixels gets 2 instead of 1.
    const int height = std::max(2, bar.height() / 4);
    // Where kinds share a column, differing bytes show: they are drawn last.
    for (const bool differ : {false, true}) {
        for (const Difference& d : ranges_) {
            if ((d.kind == DifferenceKind::Differ) != differ) {
                continue;
            }
            const int x = bar.columnOf(d.first);
            // Both end columns count: 10 to 12 is 3 wide, and a range within one column still gets
            // 1.
            const int width = std::max(1, bar.columnOf(d.last) - x + 1);
            painter.fillRect(x, 0, width, height, ColourOf(d.kind));
        }
    }
}

} // namespace quillon::ui
