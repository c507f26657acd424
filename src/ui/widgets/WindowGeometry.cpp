/*
 * Keeps a window's geometry as Base64, because saveGeometry yields binary bytes while the store
 * takes text. An empty text leaves the window as it is.
 */
#include "ui/widgets/WindowGeometry.h"

#include <QByteArray>
#include <QWidget>

namespace quillon::ui {

void RestoreGeometry(QWidget& window, SettingsStore& settings, SettingKey key) {
    const std::string text = settings.Read(key);
    if (text.empty()) {
        return;
    }
    window.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

void StoreGeometry(const QWidget& window, SettingsStore& settings, SettingKey key) {
    settings.Write(key, window.saveGeometry().toBase64().toStdString());
}

} // namespace quillon::ui
