#include "ui/main/FileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>
#include <sys/stat.h>

namespace quillon::ui {

FileWatch::FileWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), quiet_(new QTimer(this)),
      poll_(new QTimer(this)) {
    quiet_->setSingleShot(true);
    quiet_->setInterval(kQuietMs);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &FileWatch::look);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::look);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::look);
    connect(quiet_, &QTimer::timeout, this, &FileWatch::settle);
}

FileWatch::Stamp FileWatch::StampOf(const QString& path) {
    struct stat info {};
    Stamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.size = static_cast<qint64>(info.st_size);
    stamp.modifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 +
                       static_cast<qint64>(info.st_mtim.tv_nsec);
    stamp.device = static_cast<quint64>(info.st_dev);
    stamp.inode = static_cast<quint64>(info.st_ino);
    return stamp;
}

void FileWatch::setFiles(const QStringList& paths) {
    QHash<QString, Stamp> taken;
    QHash<QString, Stamp> seen;
    for (const QString& path : paths) {
        const Stamp now = StampOf(path);
        taken.insert(path, taken_.value(path, now));
        seen.insert(path, seen_.value(path, now));
    }
    paths_ = paths;
    taken_ = taken;
    seen_ = seen;
    if (paths_.isEmpty()) {
        quiet_->stop();
    }
    rewatch();
}

void FileWatch::markSeen(const QStringList& paths) {
    for (const QString& path : paths) {
        if (seen_.contains(path)) {
            taken_.insert(path, seen_.value(path));
        }
    }
}

void FileWatch::askAgainLater() {
    quiet_->start();
}

// Every file by its name and every folder that holds one; a file replaced
// by a rename is watched again here, one that is gone through its folder.
void FileWatch::rewatch() {
    QSet<QString> wanted;
    bool folderGone = false;
    for (const QString& path : paths_) {
        // A folder that is gone (a clean build removed it) cannot be
        // watched: it is looked for now and then until it is back.
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo::exists(folder)) {
            wanted.insert(folder);
        } else {
            folderGone = true;
        }
        if (QFileInfo::exists(path)) {
            wanted.insert(path);
        }
    }
    QStringList stale;
    for (const QStringList& watched : {watcher_->files(), watcher_->directories()}) {
        for (const QString& path : watched) {
            if (!wanted.contains(path)) {
                stale.append(path);
            }
        }
    }
    if (!stale.isEmpty()) {
        watcher_->removePaths(stale);
    }
    QStringList missing;
    for (const QString& path : wanted) {
        if (!watcher_->files().contains(path) && !watcher_->directories().contains(path)) {
            missing.append(path);
        }
    }
    if (!missing.isEmpty()) {
        watcher_->addPaths(missing);
    }
    if (folderGone) {
        if (!poll_->isActive()) {
            poll_->start();
        }
    } else {
        poll_->stop();
    }
}

// Something in a watched folder or file changed: the quiet time starts again
// only when one of the files did, not for the other files of its folder.
void FileWatch::look() {
    bool moved = false;
    for (const QString& path : paths_) {
        const Stamp now = StampOf(path);
        const Stamp before = seen_.value(path);
        if (!(now == before)) {
            // Another file under the name: a watch still held by the old one
            // (kept open elsewhere, so not yet gone) would see nothing more.
            if (now.inode != before.inode || now.device != before.device) {
                watcher_->removePath(path);
            }
            seen_.insert(path, now);
            moved = true;
        }
    }
    rewatch();
    if (moved) {
        quiet_->start();
    }
}

void FileWatch::settle() {
    QStringList changedPaths;
    for (const QString& path : paths_) {
        const Stamp now = StampOf(path);
        if (!(now == seen_.value(path))) {
            // Changed again without a word from the watcher: not quiet yet.
            seen_.insert(path, now);
            quiet_->start();
            return;
        }
        if (!(now == taken_.value(path))) {
            changedPaths.append(path);
        }
    }
    if (!changedPaths.isEmpty()) {
        emit changed(changedPaths);
    }
}

} // namespace quillon::ui
