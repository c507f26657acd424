#include "support/UiTestHelpers.h"

#include <QSettings>

namespace quillon::uitest {

namespace {
QString& Dir() {
    static QString dir;
    return dir;
}
} // namespace

void SetSettingsDir(const QString& path) {
    Dir() = path;
}
QString SettingsDir() {
    return Dir();
}

void ClearStoredSettings() {
    ASSERT_FALSE(Dir().isEmpty()) << "settings are not redirected";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromUtf8(kApplication.data(), kApplication.size()),
                       QString::fromUtf8(kApplication.data(), kApplication.size()));
    ASSERT_TRUE(settings.fileName().startsWith(Dir())) << settings.fileName().toStdString();
    settings.clear();
    settings.sync();
}

std::string RecordingSettingsStore::ReadSetting(std::string_view application,
                                                std::string_view section, std::string_view key) {
    return store_.ReadSetting(application, section, key);
}

void RecordingSettingsStore::WriteSetting(std::string_view application, std::string_view section,
                                          std::string_view key, std::string_view value) {
    writes.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(value));
    store_.WriteSetting(application, section, key, value);
}

} // namespace quillon::uitest
