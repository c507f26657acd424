#pragma once

#include "base/Message.h"
#include "ui/widgets/UserMessages.h"

#include <QString>
#include <QStringList>

namespace quillon::ui {

// What a save needs from the File Save dialog. frmsave implements it over its
// controls; tests implement it over plain members. Reads return the fields'
// current texts exactly as they are, without trimming or validating.
//
// A save calls SetBusy(true) first and SetBusy(false) exactly once before it
// returns. Around each question it calls SetHourglass(false) and, after a Yes,
// SetHourglass(true); after a No it calls SetBusy(false) with the pointer
// already normal. Messages and questions may come while the busy state is on.
class SaveDialogOps {
  public:
    virtual ~SaveDialogOps() = default;

    // Text7 ("FirstAddress"); the save writes back the completed address.
    virtual QString FirstAddressText() const = 0;
    virtual void SetFirstAddressText(const QString& text) = 0;
    // Text6 ("LastAddress"); as Text7.
    virtual QString LastAddressText() const = 0;
    virtual void SetLastAddressText(const QString& text) = 0;
    // Text4 ("RecordLength"), also while it is disabled.
    virtual QString RecordLengthText() const = 0;
    // Text5 ("FileName"); the save writes back the name with an appended
    // extension.
    virtual QString FileNameText() const = 0;
    virtual void SetFileNameText(const QString& text) = 0;
    // The current texts of Combo1 ("FileType"), Combo2 ("Object FileFormat")
    // and Combo3 ("YSM File Format"), also while disabled.
    virtual QString FileTypeText() const = 0;
    virtual QString ObjectFormatText() const = 0;
    virtual QString SumFormatText() const = 0;
    // Dir2: the path of the directory shown.
    virtual QString DirectoryPath() const = 0;
    // Drive2: the drive as the selector names it (stored as "SaveDrive").
    virtual QString DriveName() const = 0;
    // File2: the names listed for the directory, which may be out of date.
    virtual QStringList ListedFileNames() const = 0;

    // On: the hourglass pointer, "Save" (Command5) and "Cancel" (Command2)
    // disabled. Off: the normal pointer, both buttons enabled.
    virtual void SetBusy(bool busy) = 0;
    // The pointer alone, normal while a question waits and the hourglass
    // again after a Yes; the buttons stay disabled. SetBusy(false) must leave
    // the normal pointer whichever way it was last set.
    virtual void SetHourglass(bool on) = 0;

    // A message box: OK button, no icon, the title "Norvik"
    // (UserMessages::Inform).
    virtual void Inform(const QString& text) = 0;
    // A writer's message with its where and why (UserMessages::Show).
    virtual void ShowWorkerMessage(const Message& message) = 0;
    // Yes and No buttons, the exclamation icon, the title "Save"
    // (UserMessages::Ask).
    virtual Answer AskOverwrite(const QString& text) = 0;

    // Closes the dialog after a completed save.
    virtual void Close() = 0;

    // Shows the busy state as it stands, with the texts written back, before
    // the writers run (BusyGuard::PaintNow).
    virtual void PaintNow() {}
};

} // namespace quillon::ui
