#pragma once

#include <QListWidget>
#include <QObject>
#include <QString>
#include <QTreeWidget>

class QComboBox;

namespace quillon::ui {

class UserMessages;
class VolumeSource;

// The directory list: the chosen directory with the directories above it on
// its drive (to go up) and its subdirectories (to go into). Double-click or
// Enter on an entry goes there; Enter is taken here and does not reach the
// dialog's default button.
class DirectoryList : public QTreeWidget {
    Q_OBJECT
  public:
    using QTreeWidget::QTreeWidget;

    // Every entry's full path is held in this role (with "/" separators).
    static constexpr int kPathRole = Qt::UserRole;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Names of this many characters fit the file list without being cut.
inline constexpr int kFileNameCharacters = 40;

// The width a file list needs to show names of that many characters.
int FileListWidthFor(const QListWidget* list, int characters);

// The drive selector, directory list and file list of the File Load and File
// Save dialogs, which follow one another: choosing a drive moves the
// directory list to that drive's current directory, and a new directory
// refills the file list.
//
// On this platform a drive is a mounted volume, shown and stored by its root
// path. A drive opens on the process's current directory when that lies on
// it, otherwise on its root. The directory list stays within the directory's
// drive (nothing above the drive's root is shown); entering a directory that
// is the root of another mounted volume moves the drive selector to it.
// Listings are read synchronously and sorted by name (case ignored, ties by
// case), so what is shown is what the next click acts on. Both lists show
// hidden entries; the file list leaves out special files (pipes, sockets,
// devices) and broken links, which cannot be read as object files.
//
// The using dialog names the three widgets (their objectNames: "Drive1",
// "Dir1", "File1" or "Drive2", ...), lays them out and connects to the
// signals below. The widgets are created as children of the parent given.
class DriveDirFileSelector : public QObject {
    Q_OBJECT
  public:
    struct Names {
        const char* drive;
        const char* directory;
        const char* files;
    };

    // How a failed change of drive is answered. Report: the device message
    // for a drive that is not ready (the selector keeps showing it, the lists
    // keep the previous directory), the unknown error when the drive is ready
    // but the directory it opens on cannot be read (the lists stay as well).
    // Silent: no message, and the selector goes back to the drive shown
    // before, for openings that skip a step that fails.
    enum class Feedback { Report, Silent };

    // Starts on the current directory and its drive.
    DriveDirFileSelector(const Names& names, UserMessages& messages, VolumeSource& volumes,
                         QWidget* parent);

    QComboBox* driveBox() const { return drive_; }
    DirectoryList* directoryList() const { return directory_; }
    QListWidget* fileList() const { return files_; }

    // The drive the selector shows, as the settings store keeps it.
    QString drive() const;
    // The directory shown in the directory list.
    QString directory() const;
    // The name of the file picked in the file list; empty when none is.
    QString pickedFile() const;
    // directory() and pickedFile() joined; empty when no file is picked.
    QString pickedFilePath() const;

    // What the user's choice of drive does; false when it failed (see
    // Feedback). A drive that is not in the list is not available.
    bool selectDrive(const QString& drive, Feedback feedback);
    // Shows path (absolute) in the directory list and its files in the file
    // list. Silently false, changing nothing, when it is not a readable
    // directory.
    bool selectDirectory(const QString& path);
    // Picks the file of that name in the file list, as a click would; false
    // when the list has none.
    bool pickFile(const QString& name);

  signals:
    // The directory list moved (or was read again): the file list is new and
    // has no picked file.
    void directoryChanged(const QString& path);
    // The user picked a file, by mouse or keys; also when the picked one is
    // clicked again.
    void fileClicked(const QString& name);

  private:
    void driveActivated(int index);
    bool changeDrive(int index, Feedback feedback);
    void directoryActivated(QTreeWidgetItem* item);
    void fileSelectionChanged();
    void showDirectory(const QString& path);
    void fillDirectories();
    void fillFiles();
    void showDriveOf(const QString& path);
    // The index of the drive holding path (the longest root above it), or -1.
    int driveIndexOf(const QString& path) const;
    QString driveRoot(int index) const;

    UserMessages& messages_;
    VolumeSource& volumes_;
    QComboBox* drive_;
    DirectoryList* directory_;
    QListWidget* files_;
    QString directoryPath_; // with "/" separators, like QDir
    // The drive shown before the user's latest choice, to tell a change
    // from picking the same drive again.
    int shownDrive_ = -1;
};

// directory, the platform's separator unless directory already ends with
// one, then name.
QString JoinDirectoryAndName(const QString& directory, const QString& name);

} // namespace quillon::ui
