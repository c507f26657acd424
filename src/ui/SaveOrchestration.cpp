#include "ui/SaveOrchestration.h"

#include "formats/SafeFile.h"
#include "formats/Writers.h"
#include "image/AddressText.h"
#include "sums/SumValues.h"
#include "ui/SaveChoices.h"
#include "ui/SaveNames.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quillon::ui {

namespace {

// The largest count field both text formats can write.
constexpr std::int64_t kMaxRecordLength = 0xFF;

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
    QString firstText; // completed
    QString lastText;  // completed
    QString recordLengthText;
    QString fileName;
    QString fileTypeText;
    QString formatText;
    QString sumFormatText;
    SaveFileType type = SaveFileType::ObjectOnly;
    ObjectFormat format = ObjectFormat::Bin;
    SumMethod method = SumMethod::Sum8_8;
};

QString Completed(const QString& addressText) {
    return QString::fromStdString(PadAddressText(addressText.toStdString()));
}

std::int64_t AddressOf(const QString& completedText) {
    return HexToAddress(completedText.toStdString());
}

std::int64_t RecordLengthOf(const QString& text) {
    const std::uint64_t value = HexValue(text.toStdString());
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// The checks in their fixed order; the text of the first that fails, or
// nothing. Completes the address fields and sets the worker values on the
// way, so that they stay completed whatever fails later.
std::optional<QString> Validate(SaveDialogOps& dialog, SharedState& state, SaveRequest& request) {
    const QString first = dialog.FirstAddressText();
    const QString last = dialog.LastAddressText();
    if (first.isEmpty()) {
        return QStringLiteral("FirstAddress Error!");
    }
    if (last.isEmpty()) {
        return QStringLiteral("LastAddress Error!");
    }

    request.firstText = Completed(first);
    request.lastText = Completed(last);
    dialog.SetFirstAddressText(request.firstText);
    dialog.SetLastAddressText(request.lastText);
    request.recordLengthText = dialog.RecordLengthText();
    state.SaveFirstAddr = AddressOf(request.firstText);
    state.SaveLastAddr = AddressOf(request.lastText);
    state.SaveRecordLength = RecordLengthOf(request.recordLengthText);

    request.fileName = dialog.FileNameText();
    request.fileTypeText = dialog.FileTypeText();
    request.formatText = dialog.ObjectFormatText();
    request.sumFormatText = dialog.SumFormatText();
    const std::optional<ObjectFormat> format = ParseObjectFormat(request.formatText);
    const std::optional<SaveFileType> type = ParseSaveFileType(request.fileTypeText);
    const std::optional<SumMethod> method = ParseSumMethod(request.sumFormatText.toStdString());

    if (state.SaveFirstAddr > state.SaveLastAddr) {
        return QStringLiteral("Address Error!");
    }
    // Only a hand-edited setting gets above FF; neither text format can
    // write such a count, so it is refused here with the zero length.
    const bool binary = format == ObjectFormat::Bin;
    if (!binary && (state.SaveRecordLength == 0 || state.SaveRecordLength > kMaxRecordLength)) {
        return QStringLiteral("RecordLength Error!");
    }
    if (!state.Buffer.Contains(state.SaveFirstAddr)) {
        return QStringLiteral("FirstAddress Error!");
    }
    if (!state.Buffer.Contains(state.SaveLastAddr)) {
        return QStringLiteral("LastAddress Error!");
    }
    if (request.fileName.isEmpty()) {
        return QStringLiteral("Enter or Select File Name!");
    }
    if (!format) {
        return QStringLiteral("Format Error!");
    }
    if (!type) {
        return QStringLiteral("File Type Error!");
    }
    if (!method) {
        return QStringLiteral("YSM File Format Error!");
    }
    request.format = *format;
    request.type = *type;
    request.method = *method;
    return std::nullopt;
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
        if (name.compare(target.name, Qt::CaseInsensitive) == 0) {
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
    case ObjectFormat::Bin:
        WriteBinFile(state, sink, path);
        return;
    case ObjectFormat::Hex:
        WriteHexFile(state, sink, path);
        return;
    case ObjectFormat::SRecord:
        WriteSRecordFile(state, sink, path);
        return;
    }
}

void StoreFields(SaveDialogOps& dialog, SettingsStore& settings, const SaveRequest& request) {
    settings.Write(keys::SaveFirst, request.firstText.toStdString());
    settings.Write(keys::SaveLast, request.lastText.toStdString());
    settings.Write(keys::RecordLength, request.recordLengthText.toStdString());
    settings.Write(keys::FileType, request.fileTypeText.toStdString());
    settings.Write(keys::ObjectFileFormat, request.formatText.toStdString());
    settings.Write(keys::YSMFileFormat, request.sumFormatText.toStdString());
    settings.Write(keys::SaveDrive, dialog.DriveName().toStdString());
    settings.Write(keys::SaveDir, dialog.DirectoryPath().toStdString());
}

} // namespace

SaveOutcome RunSave(SaveDialogOps& dialog, SharedState& state, SettingsStore& settings) {
    ErrorFlagReset errorFlagReset(state);
    BusyState busy(dialog);
    const auto refuse = [&](const QString& text) {
        busy.Off();
        dialog.Inform(text);
        return SaveOutcome::Refused;
    };

    SaveRequest request;
    if (const std::optional<QString> failure = Validate(dialog, state, request)) {
        return refuse(*failure);
    }

    const std::optional<SaveNames> names =
        DeriveSaveNames(request.type, request.format, dialog.DirectoryPath(), request.fileName);
    if (!names) {
        return refuse(QStringLiteral("Extension Error!"));
    }
    if (names->fileName != request.fileName) {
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
        WriteObjectFile(state, writerMessages, request.format, NativePath(names->object->path));
    }
    // The SUM file follows a refused record length as well, but not an object
    // file that could not be written: the same cause would only fail it again,
    // and it would replace the SUM file of the object file that is still there.
    if (names->sum && !writerMessages.fileFailed &&
        StillNew(state, writerMessages, *names->sum, sumPermission)) {
        WriteSumFile(state, writerMessages, NativePath(names->sum->path), request.method);
    }

    if (state.Failed()) {
        busy.Off();
        return SaveOutcome::Failed;
    }
    dialog.Inform(SaveCompleteMessage(request.type, request.format));
    busy.Off();
    StoreFields(dialog, settings, request);
    dialog.Close();
    return SaveOutcome::Completed;
}

} // namespace quillon::ui
