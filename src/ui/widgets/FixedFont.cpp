#include "ui/widgets/FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace quillon::ui {

QFont FixedFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // A substitute that is not fixed-pitch would break the columns.
    if (QFontInfo(font).fixedPitch()) {
        return font;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace quillon::ui
