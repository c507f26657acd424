#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

namespace quillon::ui {

// Tells when files the image was made from have changed on disk and then
// stayed quiet for a while, so that a file still being written is not read
// half done. Build tools often write a new file and rename it over the old
// one, and a watch on a file ends with the file it was on: the folders are
// watched as well, and every file is looked at again by its name.
class FileWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kQuietMs = 500;
    // How often a folder that is gone is looked for.
    static constexpr int kPollMs = 1000;

    explicit FileWatch(QObject* parent = nullptr);

    // Watches these files (none: watching ends). A file not watched before
    // counts as unchanged as it is now.
    void setFiles(const QStringList& paths);
    // The files as they were when changed() named them count as unchanged:
    // the image is being made from them.
    void markSeen(const QStringList& paths);
    // Asks again after the quiet time: changes could not be taken now.
    void askAgainLater();

  signals:
    // These files differ from what was last taken and have been quiet for
    // kQuietMs.
    void changed(const QStringList& paths);

  private:
    // What tells one version of a file from another.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& path);

    void look();
    void settle();
    void rewatch();

    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* quiet_ = nullptr;
    QTimer* poll_ = nullptr;
    QStringList paths_;
    QHash<QString, Stamp> taken_; // as the image was made from them
    QHash<QString, Stamp> seen_;  // when last looked at
};

} // namespace quillon::ui
