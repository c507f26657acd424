#pragma once

#include "compare/ImageCompare.h"

#include <QColor>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::ui {

// The ranges of the last compare while the Compare window is open: the
// Memory Map marks them, the Hex View steps through them (F8, Shift+F8).
// Both hook in from outside (views/DifferenceHooks), so that neither window
// knows of compares.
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

  signals:
    void changed();

  private:
    std::vector<Difference> ranges_;
};

} // namespace quillon::ui
