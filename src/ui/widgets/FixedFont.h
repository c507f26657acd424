#pragma once

#include <QFont>

namespace quillon::ui {

// "Courier New" (or the fixed-pitch face the font system maps it to), else
// the system's fixed-pitch font, so that dump lines stay aligned.
QFont FixedFont();

} // namespace quillon::ui
