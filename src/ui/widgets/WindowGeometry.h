#pragma once

#include "base/SettingsStore.h"

class QWidget;

namespace quillon::ui {

// A window's size and position in the settings store, as text. A stored text
// that is no geometry is ignored: the window keeps its own size.
void RestoreGeometry(QWidget& window, SettingsStore& settings, SettingKey key);
void StoreGeometry(const QWidget& window, SettingsStore& settings, SettingKey key);

} // namespace quillon::ui
