#pragma once

#include "base/WorkProgress.h"
#include "image/BufferArea.h"
#include "image/StepLog.h"
#include "image/UndoHistory.h"
#include "image/WrittenRanges.h"

#include <cstdint>
#include <string>

namespace quillon {

// ErrorFlag values: 0 is false, -1 is true.
inline constexpr std::int16_t kErrorNone = 0;
inline constexpr std::int16_t kErrorSet = -1;

// The image and the worker values through which dialogs hand parameters to
// the workers and workers report failure back. One instance lives as long as
// the main window (or the batch run).
struct SharedState {
    BufferArea Buffer;
    // What of Buffer was written since it was created or cleared.
    WrittenRanges Written;
    // The steps that made Buffer what it is, for a reload or a command.
    StepLog Steps;
    // Undo and redo of the steps; kept only once attached (the desktop
    // program attaches it, a batch run has no use for it).
    UndoHistory History;

    std::int64_t LoadOffset = 0;
    std::string LoadFilePath;
    std::int16_t ErrorFlag = kErrorNone;
    std::int64_t SumFirstAddr = 0;
    std::int64_t SumLastAddr = 0;
    std::int64_t SaveFirstAddr = 0;
    std::int64_t SaveLastAddr = 0;
    // Wider than the two digits a typed field allows, so that a hand-edited
    // setting is seen as too large instead of wrapping.
    std::int64_t SaveRecordLength = 0;
    std::int64_t DumpAddress = 0;
    // Told how far a load into this image has got, and able to stop it (a
    // compare's load of its file); none for every other load.
    WorkProgress* Progress = nullptr;

    bool Failed() const { return ErrorFlag != kErrorNone; }

    // CreateImage, and nothing written yet when it succeeded.
    bool NewImage(std::int64_t first, std::int64_t last) {
        if (!CreateImage(Buffer, first, last)) {
            return false;
        }
        Written.Reset();
        Steps.Start(first, last);
        History.Restart();
        return true;
    }
    // From now on every step can be undone.
    void KeepHistory() { History.Attach(Buffer, Written, Steps); }
    // Every byte FF and nothing written; the range stays.
    void ClearImage() {
        Written.NoteChanging(Buffer.First, Buffer.Last);
        BlankImage(Buffer);
        Written.Reset();
        Steps.Start(Buffer.First, Buffer.Last);
    }
};

} // namespace quillon
