#include "ui/dialogs/SaveOrchestration.h"

#include "entry/FieldChecks.h"
#include "save/SafeFile.h"
#include "save/Writers.h"
#include "ui/dialogs/SaveChoices.h"
#include "ui/dialogs/SaveNames.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

namespace quillon::ui {

namespace {

// The busy state from the start of a save until it ends; every way out puts
// the pointer and the buttons back.
class BusyState {
  public:
    explicit BusyState(SaveDialogOps& dialog) : dialog_(dialog) { dialog_.SetBusy(true); }
    ~BusyState() { Off(); }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

    void Off() {
        if (on_) {
            on_ = false;
            dialog_.SetBusy(false);
        }
    }

  private:
    SaveDialogOps& dialog_;
    bool on_ = true;
};

// A save leaves ErrorFlag clear however it ends, so that the next load or
// save reports only its own outcome.
class ErrorFlagReset {
  public:
    explicit ErrorFlagReset(SharedState& state) : state_(state) {}
    ~ErrorFlagReset() { state_.ErrorFlag = kErrorNone; }
    ErrorFlagReset(const ErrorFlagReset&) = delete;
    ErrorFlagReset& operator=(const ErrorFlagReset&) = delete;

  private:
    SharedState& state_;
};

// Passes the writers' messages to the dialog and notes whether a file could
// not be written at all, as opposed to the S-record writer's refusal of a
// record length.
class WriterMessages : public MessageSink {
  public:
    explicit WriterMessages(SaveDialogOps& dialog) : dialog_(dialog) {}
    void Show(const Message& message) override {
        if (message.kind == MessageKind::WriteError) {
            fileFailed = true;
        }
        dialog_.ShowWorkerMessage(message);
    }

    bool fileFailed = false;

  private:
    SaveDialogOps& dialog_;
};

struct SaveRequest {
    SaveText texts; // as checked: the addresses completed
    SaveValues values;
};

std::string ToStd(const QString& text) {
    return text.toStdString();
}

// The checks in their fixed order; the first failure, or nothing. Completes
// the address fields and sets the worker values on the way, so that they stay
// completed and set whatever fails later.
std::optional<FieldError> Validate(SaveDialogOps& dialog, SharedState& state,
                                   SaveRequest& request) {
    SaveText& texts = request.texts;
    texts = SaveText{{ToStd(dialog.FirstAddressText()), ToStd(dialog.LastAddressText())},
                     ToStd(dialog.RecordLengthText()),
                     ToStd(dialog.FileNameText()),
                     ToStd(dialog.FileTypeText()),
                     ToStd(dialog.ObjectFormatText()),
                     ToStd(dialog.SumFormatText())};
    const RangeText entered = texts.range;
    SaveValues& values = request.values;
    values.first = state.SaveFirstAddr;
    values.last = state.SaveLastAddr;
    values.recordLength = state.SaveRecordLength;
    const std::optional<FieldError> failure = CheckSaveFields(state.Buffer, texts, values);
    // Written back only when completed: a text that is no address stays as
    // the field holds it.
    if (texts.range.first != entered.first) {
        dialog.SetFirstAddressText(QString::fromStdString(texts.range.first));
    }
    if (texts.range.last != entered.last) {
        dialog.SetLastAddressText(QString::fromStdString(texts.range.last));
    }
    state.SaveFirstAddr = values.first;
    state.SaveLastAddr = values.last;
    state.SaveRecordLength = values.recordLength;
    return failure;
}

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool OnDisk(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A name exists when the file list shows it or when the file is on disk: the
// list can be out of date, and no file is replaced without its question.
bool Exists(const SaveTarget& target, const QStringList& listed) {
    for (const QString& name : listed) {
        if (EqualsIgnoringCase(name, target.name)) {
            return true;
        }
    }
    return OnDisk(target.path);
}

enum class Permission { New, Replace, Declined };

// New when the target does not exist (no question), Replace when the user
// answers Yes, Declined when No.
Permission AskToWrite(SaveDialogOps& dialog, const SaveTarget& target, const QStringList& listed) {
    if (!Exists(target, listed)) {
        return Permission::New;
    }
    dialog.SetHourglass(false);
    if (dialog.AskOverwrite(target.question) == Answer::No) {
        return Permission::Declined;
    }
    dialog.SetHourglass(true);
    return Permission::Replace;
}

// A file nobody was asked about is not replaced: one that appeared since the
// question (another program, another question of this save still open) fails
// the write as any other file that cannot be written. From here on the
// writer's final rename refuses an existing name itself.
bool StillNew(SharedState& state, MessageSink& sink, const SaveTarget& target,
              Permission permission) {
    if (permission == Permission::New && OnDisk(target.path)) {
        ReportWriteFailure(state, sink, NativePath(target.path), EEXIST);
        return false;
    }
    return true;
}

void WriteObjectFile(SharedState& state, MessageSink& sink, ObjectFormat format,
                     const std::string& path) {
    switch (format) {
    case ObjectFormat::Binary:
        WriteBinFile(state, sink, path);
        return;
    case ObjectFormat::IntelHex:
        WriteHexFile(state, sink, path);
        return;
    case ObjectFormat::SRecord:
        WriteSRecordFile(state, sink, path);
        return;
    }
}

// The texts as the fields hold them: the addresses completed, the choices
// as typed.
void StoreFields(SaveDialogOps& dialog, SettingsStore& settings, const SaveText& texts) {
    settings.Write(keys::SaveFirst, texts.range.first);
    settings.Write(keys::SaveLast, texts.range.last);
    settings.Write(keys::RecordLength, texts.recordLength);
    settings.Write(keys::FileType, texts.fileType);
    settings.Write(keys::ObjectFileFormat, texts.format);
    settings.Write(keys::YSMFileFormat, texts.method);
    settings.Write(keys::SaveDrive, ToStd(dialog.DriveName()));
    settings.Write(keys::SaveDir, ToStd(dialog.DirectoryPath()));
}

} // namespace

SaveOutcome RunSave(SaveDialogOps& dialog, SharedState& state, SettingsStore& settings) {
    ErrorFlagReset errorFlagReset(state);
    BusyState busy(dialog);
    const auto refuse = [&](FieldError error) {
        busy.Off();
        dialog.Inform(QString::fromUtf8(FieldErrorText(error)));
        return SaveOutcome::Refused;
    };

    SaveRequest request;
    if (const std::optional<FieldError> failure = Validate(dialog, state, request)) {
        return refuse(*failure);
    }
    const SaveValues& values = request.values;
    const QString fileName = dialog.FileNameText();

    const std::optional<SaveNames> names =
        DeriveSaveNames(values.type, values.format, dialog.DirectoryPath(), fileName);
    if (!names) {
        return refuse(FieldError::Extension);
    }
    if (names->fileName != fileName) {
        dialog.SetFileNameText(names->fileName);
    }

    const QStringList listed = dialog.ListedFileNames();
    const auto ask = [&](const std::optional<SaveTarget>& target) {
        return target ? AskToWrite(dialog, *target, listed) : Permission::New;
    };
    const Permission objectPermission = ask(names->object);
    const Permission sumPermission =
        objectPermission == Permission::Declined ? Permission::Declined : ask(names->sum);
    if (sumPermission == Permission::Declined) {
        busy.Off();
        return SaveOutcome::Declined;
    }

    // No file is deleted first: the writers replace a file only once its
    // successor is complete, so a failed write keeps the old one.
    dialog.PaintNow();
    state.ErrorFlag = kErrorNone;
    WriterMessages writerMessages(dialog);
    if (names->object && StillNew(state, writerMessages, *names->object, objectPermission)) {
        WriteObjectFile(state, writerMessages, values.format, NativePath(names->object->path));
    }
    // The SUM file follows a refused record length as well, but not an object
    // file that could not be written: the same cause would only fail it again,
    // and it would replace the SUM file of the object file that is still there.
    if (names->sum && !writerMessages.fileFailed &&
        StillNew(state, writerMessages, *names->sum, sumPermission)) {
        WriteSumFile(state, writerMessages, NativePath(names->sum->path), values.method);
    }

    if (state.Failed()) {
        busy.Off();
        return SaveOutcome::Failed;
    }
    dialog.Inform(SaveCompleteMessage(values.type, values.format));
    busy.Off();
    StoreFields(dialog, settings, request.texts);
    dialog.Close();
    return SaveOutcome::Completed;
}

} // namespace quillon::ui
