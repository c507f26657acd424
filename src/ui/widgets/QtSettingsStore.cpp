#include "ui/widgets/QtSettingsStore.h"

#include <QSettings>

namespace quillon::ui {

namespace {
QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString KeyPath(std::string_view section, std::string_view key) {
    return ToQt(section) + QLatin1Char('/') + ToQt(key);
}
} // namespace

std::string QtSettingsStore::ReadSetting(std::string_view application, std::string_view section,
                                         std::string_view key) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, ToQt(application),
                       ToQt(application));
    return settings.value(KeyPath(section, key)).toString().toStdString();
}

void QtSettingsStore::WriteSetting(std::string_view application, std::string_view section,
                                   std::string_view key, std::string_view value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, ToQt(application),
                       ToQt(application));
    settings.setValue(KeyPath(section, key), ToQt(value));
    // Written at once: the program may end without unwinding (a fatal drive
    // error), and what was stored must survive it.
    settings.sync();
}

} // namespace quillon::ui
