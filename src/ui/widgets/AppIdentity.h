#pragma once

#include <QIcon>

namespace quillon::ui {

// The program's icon at the sizes it is drawn in (48 and 256 pixels), from the
// same picture as the icons installed for the desktop.
QIcon AppIcon();

// Name, desktop entry and window icon of the running application: every
// window and dialog shows the icon, and desktops match the windows to the
// installed entry. Call once, after the QApplication exists.
void ApplyAppIdentity();

} // namespace quillon::ui
