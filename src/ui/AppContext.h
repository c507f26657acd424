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
    // Choices kept for one run of the program only, never stored: the
    // Checksum dialog's "Store into image" (a tick that outlived a restart
    // would make a single Enter write into the image).
    bool checksumStoreInto = false;
};

} // namespace quillon::ui
