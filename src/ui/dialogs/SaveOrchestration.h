#pragma once

#include "base/SettingsStore.h"
#include "image/SharedState.h"
#include "ui/dialogs/SaveDialogOps.h"

namespace quillon::ui {

enum class SaveOutcome {
    Completed, // files written, completion message, settings stored, dialog closed
    Refused,   // a field or the name was rejected with a message
    Declined,  // No to an overwrite question
    Failed,    // a writer reported failure; its message has been shown
};

// What the File Save dialog's "Save" button does: validates the fields,
// derives the file names, asks before replacing a file, writes, reports and,
// on success, stores the fields and closes the dialog. Leaves the dialog
// open with the completed address texts and any appended extension on every
// other outcome. ErrorFlag is 0 when it returns.
SaveOutcome RunSave(SaveDialogOps& dialog, SharedState& state, SettingsStore& settings);

} // namespace quillon::ui
