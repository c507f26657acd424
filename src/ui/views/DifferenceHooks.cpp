#include "ui/views/DifferenceHooks.h"

#include "ui/views/FrmHexView.h"
#include "ui/views/HexViewArea.h"
#include "ui/views/MapBar.h"
#include "ui/widgets/DifferenceMarks.h"

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

namespace quillon::ui {

namespace {
// Goes with the marks: once they are gone, no bar paints them.
class DifferencePainter : public QObject {
  public:
    explicit DifferencePainter(DifferenceMarks& marks) : QObject(&marks), marks_(marks) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = qobject_cast<MapBar*>(watched);
        if (bar == nullptr || event->type() != QEvent::Paint || marks_.ranges().empty()) {
            return QObject::eventFilter(watched, event);
        }
        // The bar first, the marks over it.
        static_cast<QObject*>(bar)->event(event);
        paintOver(*bar);
        return true;
    }

  private:
    void paintOver(MapBar& bar) const {
        QPainter painter(&bar);
        const int height = std::max(2, bar.height() / 4);
        // Where kinds share a column, differing bytes show: they are drawn last.
        for (const bool differ : {false, true}) {
            for (const Difference& d : marks_.ranges()) {
                if ((d.kind == DifferenceKind::Differ) != differ) {
                    continue;
                }
                const int x = bar.columnOf(d.first);
                const int width = std::max(1, bar.columnOf(d.last) - x + 1);
                painter.fillRect(x, 0, width, height, DifferenceMarks::ColourOf(d.kind));
            }
        }
    }

    DifferenceMarks& marks_;
};
} // namespace

void DrawDifferencesOn(DifferenceMarks& marks, MapBar& bar) {
    bar.installEventFilter(new DifferencePainter(marks));
    QObject::connect(&marks, &DifferenceMarks::changed, &bar, qOverload<>(&QWidget::update));
}

void StepDifferencesWith(DifferenceMarks& marks, FrmHexView& view) {
    auto* area = view.findChild<HexViewArea*>();
    if (area == nullptr) {
        return;
    }
    const auto from = [area] {
        return area->selectionFirst() <= area->selectionLast() ? area->selectionFirst()
                                                               : area->topAddress() - 1;
    };
    auto* next = new QShortcut(QKeySequence(Qt::Key_F8), &view);
    next->setObjectName(QStringLiteral("keynextdifference"));
    // Past the last range F8 goes on at the first, and Shift+F8 before the
    // first at the last, with a note, as Find does; the range is selected
    // whole, so that the next step starts from it.
    const auto show = [&view](const Difference& d, const QString& note) {
        view.showRange(d.first, d.last);
        view.showNote(note);
    };
    QObject::connect(next, &QShortcut::activated, &view, [&marks, from, show] {
        if (const std::optional<Difference> d = marks.after(from())) {
            show(*d, QString());
        } else if (!marks.ranges().empty()) {
            show(marks.ranges().front(), QStringLiteral("Wrapped to the image's start"));
        }
    });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), &view);
    previous->setObjectName(QStringLiteral("keypreviousdifference"));
    QObject::connect(previous, &QShortcut::activated, &view, [&marks, from, show] {
        if (const std::optional<Difference> d = marks.before(from())) {
            show(*d, QString());
        } else if (!marks.ranges().empty()) {
            show(marks.ranges().back(), QStringLiteral("Wrapped to the image's end"));
        }
    });
}

} // namespace quillon::ui
