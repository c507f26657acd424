#pragma once

#include "compare/ImageCompare.h"

#include <QColor>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::ui {

class FrmHexView;
class MapBar;

// The ranges of the last compare while the Compare window is open: the
// Memory Map marks them, the Hex View steps through them (F8, Shift+F8).
// Both hook in from outside, so that neither window knows of compares.
class DifferenceMarks : public QObject {
    Q_OBJECT
  public:
    static inline const QColor kDiffer{0xF5, 0x7C, 0x00};
    static inline const QColor kOnlyInImage{0x15, 0x65, 0xC0};
    static inline const QColor kOnlyInFile{0x8E, 0x24, 0xAA};
    static QColor ColourOf(DifferenceKind kind);

    using QObject::QObject;

    void set(std::vector<Difference> ranges);
    void clear();
    const std::vector<Difference>& ranges() const { return ranges_; }

    // The first range that begins after address; the last that begins
    // before it. Nothing without such a range.
    std::optional<Difference> after(std::int64_t address) const;
    std::optional<Difference> before(std::int64_t address) const;

    // Paints the marks over the bar, in its upper quarter, after the bar
    // has painted itself, and repaints it when they change.
    void drawOn(MapBar& bar);
    // F8 and Shift+F8 in the window go to the next and previous range from
    // the selected byte (or the top row without a selection).
    void stepWith(FrmHexView& view);

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void paintOver(MapBar& bar) const;

    std::vector<Difference> ranges_;
};

} // namespace quillon::ui
