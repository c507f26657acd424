#include "ui/views/MapRuler.h"

#include "base/AddressText.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/FixedFont.h"

#include <QPainter>

namespace quillon::ui {

namespace {
constexpr int kMarkHeight = 6;
constexpr int kMinorMarkHeight = 3;
constexpr int kMinorSpacing = 8;
} // namespace

MapRuler::MapRuler(const MapBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setFont(FixedFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize MapRuler::sizeHint() const {
    return {768, kMarkHeight + QFontMetrics(font()).height() + 2};
}

// A label and a gap as wide as two digits.
int MapRuler::labelSpacing() const {
    return QFontMetrics(font()).horizontalAdvance(QString(10, QLatin1Char('0')));
}

std::vector<std::int64_t> MapRuler::labelledTicks() const {
    const MapScale s = bar_.scale();
    return s.Ticks(s.TickStep(labelSpacing()));
}

void MapRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const MapScale s = bar_.scale();
    if (s.viewSize <= 0) {
        return;
    }
    // The ruler lies under the bar at the same x, as wide.
    const int dx = bar_.x() - x();
    p.setPen(palette().color(QPalette::WindowText));
    const std::int64_t step = s.TickStep(labelSpacing());
    const std::int64_t minor = step / 4;
    if (minor > 0 && s.TickStep(kMinorSpacing) <= minor) {
        for (const std::int64_t a : s.Ticks(minor)) {
            const int x = dx + s.ColumnOf(a);
            p.drawLine(x, 0, x, kMinorMarkHeight);
        }
    }
    const QFontMetrics metrics(font());
    const int gap = metrics.horizontalAdvance(QLatin1Char('0'));
    int takenTo = -gap;
    for (const std::int64_t a : s.Ticks(step)) {
        const int x = dx + s.ColumnOf(a);
        p.drawLine(x, 0, x, kMarkHeight);
        const QString label = QString::fromStdString(AddressToHex(a));
        // Labels centred on their mark, kept inside the ruler at the ends;
        // one pushed against its neighbour there is left out.
        const int w = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
        if (left < takenTo + gap) {
            continue;
        }
        p.drawText(left, kMarkHeight + metrics.ascent(), label);
        takenTo = left + w;
    }
}

} // namespace quillon::ui
