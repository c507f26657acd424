// The Edit menu: undo and redo of the image's steps, from the main window and
// every window that is not modal.
#include "ui/main/FrmSumTool.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldRedoKeys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <charconv>
#include <string>

namespace quillon::ui {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

QString MiBText(std::uint64_t bytes) {
    return QString::number((bytes + kMiB - 1) / kMiB);
}

} // namespace

std::uint64_t UndoLimit(SettingsStore& settings) {
    const std::string text = settings.Read(keys::UndoLimitMiB);
    std::uint64_t mib = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mib);
    // More than the address space holds is no limit anyone meant either.
    constexpr std::uint64_t kMostMiB = std::uint64_t{1} << 40;
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || mib == 0 ||
        mib > kMostMiB) {
        return UndoHistory::kDefaultLimit;
    }
    return mib * kMiB;
}

void FrmSumTool::buildEditMenu() {
    mnuedit = menuBar()->addMenu(QStringLiteral("Edit(&E)"));
    mnuedit->setObjectName(QStringLiteral("mnuedit"));
    mnuundo = Named(mnuedit->addAction(QStringLiteral("Undo")), "mnuundo");
    mnuundo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuredo = Named(mnuedit->addAction(QStringLiteral("Redo")), "mnuredo");
    mnuredo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // A text field that has the focus keeps Ctrl+Z and its redo keys for its
    // own undo and redo: it takes them before any shortcut does. Elsewhere
    // the keys act on the image from any window the main window has opened.
    for (QAction* action : {mnuundo, mnuredo}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    FieldRedoKeys::Install(this);
    updateEditActions();
}

void FrmSumTool::updateEditActions() {
    const UndoHistory& history = context_.state.History;
    mnuundo->setEnabled(history.CanUndo());
    mnuundo->setText(history.CanUndo()
                         ? QStringLiteral("Undo ") + QString::fromStdString(history.UndoName())
                         : QStringLiteral("Undo"));
    mnuredo->setEnabled(history.CanRedo());
    mnuredo->setText(history.CanRedo()
                         ? QStringLiteral("Redo ") + QString::fromStdString(history.RedoName())
                         : QStringLiteral("Redo"));
}

std::uint64_t FrmSumTool::closeStep(const QString& name, std::uint64_t join) {
    const UndoHistory::Closed closed = context_.state.History.Close(name.toStdString(), join);
    historyNote_.clear();
    if (closed.tooLarge) {
        historyNote_ = QStringLiteral("undo history started anew: the step needs %1 MiB, "
                                      "more than the limit of %2 MiB")
                           .arg(MiBText(closed.needed), MiBText(context_.state.History.Limit()));
        const QString shown = statusBar()->currentMessage();
        postStatus(shown.isEmpty() ? historyNote_ : shown + QStringLiteral("; ") + historyNote_);
    }
    updateEditActions();
    return closed.group;
}

void FrmSumTool::undo() {
    closeStep();
    const QString name = QString::fromStdString(context_.state.History.UndoName());
    if (!context_.state.History.Undo()) {
        return;
    }
    resetDump();
    postStatus(QStringLiteral("Undone: ") + name);
}

void FrmSumTool::redo() {
    closeStep();
    const QString name = QString::fromStdString(context_.state.History.RedoName());
    if (!context_.state.History.Redo()) {
        return;
    }
    resetDump();
    postStatus(QStringLiteral("Redone: ") + name);
}

} // namespace quillon::ui
