#include "ui/widgets/FileDrop.h"

#include "ui/widgets/FormatChoice.h"
#include "ui/widgets/WindowOpener.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quillon::ui {

DropChoice ChooseDrop(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return ChooseFile(urls.front().toLocalFile());
}

DropChoice ChooseFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    if (const std::optional<LoadFormat> format = ContainerOfFile(path)) {
        return {DropChoice::Opens::LoadAs, path, format};
    }
    return {DropChoice::Opens::FileLoad, path, std::nullopt};
}

void OpenDrop(AppContext& context, const DropChoice& choice) {
    context.windows.openDrop(choice);
}

FileDropTarget::FileDropTarget(QWidget& window, AppContext& context)
    : QObject(&window), context_(context) {}

void FileDropTarget::Install(QWidget& window, AppContext& context) {
    window.setAcceptDrops(true);
    window.installEventFilter(new FileDropTarget(window, context));
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return QObject::eventFilter(watched, event);
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls() || (drop->possibleActions() & Qt::CopyAction) == 0) {
        drop->ignore();
        return true;
    }
    if (type != QEvent::Drop) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    const DropChoice choice = ChooseDrop(*drop->mimeData());
    // The dialog and the message come after the drop has ended, so that the
    // program the file came from is not kept waiting for them.
    if (choice.opens == DropChoice::Opens::Refused) {
        // Answered as refused, so that the program the files came from does
        // not take them for copied; the message over the window dropped on.
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        QMetaObject::invokeMethod(
            this,
            [this] {
                context_.messages.InformOver(qobject_cast<QWidget*>(parent()),
                                             QString::fromLatin1(kDropOneFileText));
            },
            Qt::QueuedConnection);
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    QMetaObject::invokeMethod(
        this, [this, choice] { OpenDrop(context_, choice); }, Qt::QueuedConnection);
    return true;
}

} // namespace quillon::ui
