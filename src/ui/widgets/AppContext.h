#pragma once

#include "base/SettingsStore.h"
#include "image/SharedState.h"
#include "ui/widgets/EditMarks.h"
#include "ui/widgets/UserMessages.h"

namespace quillon::ui {

class MainWindow;
class WindowOpener;

// What every dialog works with: the image and worker values, the settings
// store, the message boxes, the main window it reports into and the way to
// open the other windows.
struct AppContext {
    SharedState& state;
    SettingsStore& settings;
    UserMessages& messages;
    MainWindow& mainWindow;
    WindowOpener& windows;
    // Choices kept for one run of the program only, never stored: the
    // Checksum dialog's "Store into image" (a tick that outlived a restart
    // would make a single Enter write into the image).
    bool checksumStoreInto = false;
    // The Hex View's edits that no save or export has covered yet.
    EditMarks editMarks;
};

} // namespace quillon::ui
