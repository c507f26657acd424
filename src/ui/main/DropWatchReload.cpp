// What the main window does on its own account: open what a drop brings,
// make the image again from its steps (asked, or when a loaded file changed)
// and watch the loaded files.
#include "ui/main/DropWatchReload.h"

#include "load/LoadOutcomeText.h"
#include "steps/CommandPrinter.h"
#include "steps/StepReplay.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/main/FileWatch.h"
#include "ui/main/FrmSumTool.h"
#include "ui/main/StatusLine.h"
#include "ui/tools/FrmLoadAs.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/LongWork.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace quillon::ui {

namespace {
// Keeps a worker's message for the status line instead of showing a box.
class KeptMessage : public MessageSink {
  public:
    void Show(const Message& message) override { text = DescribeMessage(message); }
    std::string text;
};

QString FileName(const std::string& path) {
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}
} // namespace

void FrmSumTool::openDrop(const DropChoice& choice) {
    switch (choice.opens) {
    case DropChoice::Opens::Refused:
        context_.messages.Inform(QString::fromLatin1(kDropOneFileText));
        return;
    case DropChoice::Opens::FileLoad:
        FrmLoad::openFor(context_, choice.path);
        return;
    case DropChoice::Opens::LoadAs:
        FrmLoadAs::openFor(context_, choice.path, choice.format);
        return;
    }
}

void FrmSumTool::copyAsCommand() {
    const StepLog& steps = context_.state.Steps;
    QApplication::clipboard()->setText(QFile::decodeName(CommandOf(steps).c_str()));
    postStatus(QStringLiteral("Command copied: ") + CountedText(steps.steps().size(), "step"));
}

void FrmSumTool::reloadFiles() {
    reload(ReloadCause::Asked);
}

void FrmSumTool::reload(ReloadCause cause, const QStringList& changedFiles) {
    SharedState& state = context_.state;
    KeptMessage kept;
    MessageSink& sink =
        cause == ReloadCause::Asked ? static_cast<MessageSink&>(context_.messages) : kept;
    ReplayOutcome outcome;
    historyNote_.clear();
    {
        BusyGuard busy{cmdload, cmdsave, cmdbufclear, cmdblstore, cmdbufsum};
        outcome = ReplaySteps(state, sink);
    }
    QString text;
    if (outcome.complete()) {
        // The Memory Map's summary tells of the last load, as after its
        // dialog.
        if (!outcome.loads.empty()) {
            const ReplayedLoad& last = outcome.loads.back();
            lastLoad_ = QString::fromStdString(
                LoadSummaryText(FileName(last.path).toStdString(), last.notes, last.failed));
        } else {
            lastLoad_.clear();
        }
        closeStep(QStringLiteral("Reload"));
        resetDump();
        text = QStringLiteral("Reloaded: ") + CountedText(outcome.total, "step");
        // Each load tells what it left out, as it would from its dialog.
        for (const ReplayedLoad& load : outcome.loads) {
            if (load.notes.outside.count > 0) {
                text += QStringLiteral("; ") +
                        QString::fromStdString(LoadSummaryText(FileName(load.path).toStdString(),
                                                               load.notes, load.failed));
            }
        }
        // The image was made anew: every overlap it holds came from this
        // reload.
        const std::uint64_t overlaps = state.Written.OverlapCount();
        if (overlaps > 0) {
            text += QStringLiteral("; ") + CountedText(overlaps, "overlap");
        }
    } else if (outcome.noMemory) {
        text = QStringLiteral("Reload not done: no memory for a second image beside this one; "
                              "the image is as it was");
    } else {
        // The step as Copy as Command writes it, so that it can be told
        // from another load of the same file.
        const LoggedStep& failed = state.Steps.steps()[outcome.done];
        text = QStringLiteral("Reload stopped at step %1 of %2 (%3)")
                   .arg(outcome.done + 1)
                   .arg(outcome.total)
                   .arg(QFile::decodeName(StepCommand(failed, state.Steps).c_str()));
        if (!kept.text.empty()) {
            text += QStringLiteral(": ") + QFile::decodeName(kept.text.c_str());
        }
        text += QStringLiteral("; the image is as it was");
    }
    if (cause == ReloadCause::FilesChanged) {
        QStringList names;
        for (const QString& path : changedFiles) {
            names.append(QFileInfo(path).fileName());
        }
        text = names.join(QStringLiteral(", ")) + QStringLiteral(" changed. ") + text;
    }
    if (!historyNote_.isEmpty()) {
        text += QStringLiteral("; ") + historyNote_;
    }
    postStatus(text);
}

void FrmSumTool::setWatching(bool on) {
    context_.settings.Write(keys::WatchFiles, on ? std::string(kWatchOn) : std::string("0"));
    watchFiles(on);
}

void FrmSumTool::watchFiles(bool on) {
    if (!on) {
        delete watch_;
        watch_ = nullptr;
        return;
    }
    if (watch_ == nullptr) {
        watch_ = new FileWatch(this);
        connect(watch_, &FileWatch::changed, this, &FrmSumTool::filesChanged);
        connect(this, &FrmSumTool::imageChanged, watch_, [this] { watchLoadedFiles(); });
    }
    watchLoadedFiles();
}

void FrmSumTool::watchLoadedFiles() {
    if (watch_ == nullptr) {
        return;
    }
    QStringList paths;
    for (const std::string& path : context_.state.Steps.Files()) {
        paths.append(QFile::decodeName(path.c_str()));
    }
    watch_->setFiles(paths);
}

void FrmSumTool::filesChanged(const QStringList& paths) {
    // A dialog, or an export or compare still running, works on the image
    // as it is: the reload waits until it is over.
    if (QApplication::activeModalWidget() != nullptr || LongWorkRunning()) {
        watch_->askAgainLater();
        return;
    }
    watch_->markSeen(paths);
    reload(ReloadCause::FilesChanged, paths);
}

} // namespace quillon::ui
