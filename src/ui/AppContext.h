#pragma once

#include "base/SettingsStore.h"
#include "image/SharedState.h"
#include "ui/UserMessages.h"

namespace quillon::ui {

class FrmSumTool;

// What every dialog works with: the image and worker values, the settings
// store, the message boxes and the main window it reports into.
struct AppContext {
    SharedState& state;
    SettingsStore& settings;
    UserMessages& messages;
    FrmSumTool& mainWindow;
};

} // namespace quillon::ui
