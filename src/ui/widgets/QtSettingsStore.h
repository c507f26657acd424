#pragma once

#include "base/SettingsStore.h"

namespace quillon::ui {

// The settings store on QSettings: per user, organisation and application
// both named after the application, one group per section.
class QtSettingsStore : public SettingsStore {
  public:
    std::string ReadSetting(std::string_view application, std::string_view section,
                            std::string_view key) override;
    void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                      std::string_view value) override;
};

} // namespace quillon::ui
