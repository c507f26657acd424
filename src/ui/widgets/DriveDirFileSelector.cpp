/*
 * Couples a drive box, a directory tree and a file list around one path, directoryPath_. A choice
 * of drive passes through changeDrive, while a directory entry or selectDirectory goes more
 * directly; each successful move ends in showDirectory, which stores the path, sets the drive box,
 * refills both lists and then emits directoryChanged. Paths are checked for readability before
 * they get there, so a failed move leaves the lists as they were. Inside, paths use "/"
 * separators; native separators appear only in shown texts and returned values.
 */
#include "ui/widgets/DriveDirFileSelector.h"

#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/UserMessages.h"
#include "ui/widgets/VolumeSource.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace quillon::ui {

namespace {
const QString kDeviceUnavailable = QStringLiteral("Device unavailable");
const QString kUnknownError = QStringLiteral("Unkwoun Error!");

// std::sort does not keep the order of equal items, so names that differ only in case need the
// second comparison to come out in the same order at every listing.
bool NameLess(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QStringList SortedEntries(const QString& path, QDir::Filters filters) {
    QStringList names = QDir(path).entryList(filters | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

bool IsReadableDirectory(const QString& path) {
    const QFileInfo info(path);
    // On a directory, the execute permission is what allows reaching its entries; with read
    // permission alone, the names could be listed but not opened.
    return !path.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

// An absolute, cleaned path in Qt's form.
QString CleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

bool Contains(const QString& root, const QString& path) {
    if (path == root) {
        return true;
    }
    // The separator is added so that only whole path parts match: root "/media/usb" holds
    // "/media/usb/fw" but not "/media/usb2". The root "/" already ends with one.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// A child's path in Qt's form, which every path inside the selector keeps.
QString ChildPath(const QString& directory, const QString& name) {
    return directory.endsWith(QLatin1Char('/')) ? directory + name
                                                : directory + QLatin1Char('/') + name;
}
} // namespace

// What the directory list keeps when it gives way to the file list.
constexpr int kDirectoryCharacters = 16;

int FileListWidthFor(const QListWidget* list, int characters) {
    // Digits are among the widest characters of a file name in most fonts.
    const int text = list->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0')));
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const int margins = 2 * list->frameWidth() + 4 * list->spacing() + 8;
    return text + scrollBar + margins;
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    // The base class goes first because it settles whether the event counts as accepted; the
    // accept below must come after it to last.
    QTreeWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The view emits activated and then lets the key go on to the
        // dialog; here Enter means "go into this directory", nothing more.
        event->accept();
    }
}

DriveDirFileSelector::DriveDirFileSelector(const Names& names, UserMessages& messages,
                                           VolumeSource& volumes, QWidget* parent)
    : QObject(parent), messages_(messages), volumes_(volumes),
      drive_(Named(new QComboBox(parent), names.drive)),
      directory_(Named(new DirectoryList(parent), names.directory)),
      files_(Named(new QListWidget(parent), names.files)) {
    // Roots are cleaned before duplicates are removed, so that "/mnt/" and "/mnt" become one
    // entry.
    QStringList roots = volumes_.roots();
    for (QString& root : roots) {
        root = QDir::cleanPath(QDir::fromNativeSeparators(root));
    }
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end(), NameLess);
    for (const QString& root : roots) {
        // The text is the native form, which selectDrive searches and drive() returns; the data is
        // the "/" form that driveRoot hands to the path comparisons.
        drive_->addItem(QDir::toNativeSeparators(root), root);
    }

    directory_->setHeaderHidden(true);
    directory_->setRootIsDecorated(false);
    directory_->setItemsExpandable(false);
    // Always open: the folder icons show the levels, and arrows would only
    // suggest that something could be folded away.
    directory_->setStyleSheet(
        QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    directory_->setUniformRowHeights(true);
    // As wide as its deepest entry, with a scroll bar when the list is narrower.
    directory_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    directory_->header()->setStretchLastSection(false);
    directory_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Firmware file names are long ("stm32f103_hid_bootloader.hex"): the file
    // list is wide enough for 40 characters beside its scroll bar; the
    // directory list, whose entries have their own scroll bar, gives way.
    files_->setMinimumWidth(FileListWidthFor(files_, kFileNameCharacters));
    directory_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    directory_->setMinimumWidth(FileListWidthFor(files_, kDirectoryCharacters));

    // activated comes only from the user's choice, not from setCurrentIndex, so showDriveOf can
    // move the box without starting another change of drive.
    connect(drive_, &QComboBox::activated, this, &DriveDirFileSelector::driveActivated);
    connect(directory_, &QTreeWidget::itemActivated, this,
            &DriveDirFileSelector::directoryActivated);
    connect(files_, &QListWidget::itemSelectionChanged, this,
            &DriveDirFileSelector::fileSelectionChanged);
    // Needed for a click on the file already picked, which changes no selection. A click on
    // another file reaches listeners twice, here and through fileSelectionChanged, so their slots
    // must bear a repeat.
    connect(files_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit fileClicked(item->text()); });

    QString start = CleanPath(volumes_.currentDirectory());
    // When the current directory is unreadable or lies on no listed drive, the first drive that is
    // ready and readable is opened at its root instead.
    if (!IsReadableDirectory(start) || driveIndexOf(start) < 0) {
        start.clear();
        for (int i = 0; i < drive_->count() && start.isEmpty(); ++i) {
            if (volumes_.isReady(driveRoot(i)) && IsReadableDirectory(driveRoot(i))) {
                start = driveRoot(i);
            }
        }
    }
    if (!start.isEmpty()) {
        // This emits directoryChanged before the owner can have connected to it, so a dialog must
        // read directory() itself for the starting state.
        showDirectory(start);
    } else {
        // A combo box selects its first item by itself when filled, which would show a drive that
        // was not opened. shownDrive_ stays -1, so the first choice of any drive counts as a
        // change.
        drive_->setCurrentIndex(-1);
    }
}

QString DriveDirFileSelector::directory() const {
    return QDir::toNativeSeparators(directoryPath_);
}

QString DriveDirFileSelector::drive() const {
    return drive_->currentText();
}

QString DriveDirFileSelector::pickedFile() const {
    const QList<QListWidgetItem*> picked = files_->selectedItems();
    return picked.isEmpty() ? QString() : picked.front()->text();
}

QString DriveDirFileSelector::pickedFilePath() const {
    const QString name = pickedFile();
    return name.isEmpty() ? QString() : JoinDirectoryAndName(directory(), name);
}

bool DriveDirFileSelector::selectDrive(const QString& drive, Feedback feedback) {
    // These flags ask for the whole text in exact case, since paths that differ only in case are
    // different here.
    const int index = drive_->findText(drive, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        if (feedback == Feedback::Report) {
            messages_.Inform(kDeviceUnavailable);
        }
        return false;
    }
    // With Report the box moves before the attempt and stays there if it fails. With Silent it
    // moves only through showDriveOf, once the outcome is known.
    if (feedback == Feedback::Report) {
        drive_->setCurrentIndex(index);
        shownDrive_ = index;
    }
    return changeDrive(index, feedback);
}

bool DriveDirFileSelector::selectDirectory(const QString& path) {
    const QString clean = CleanPath(path);
    if (path.isEmpty() || !IsReadableDirectory(clean)) {
        return false;
    }
    showDirectory(clean);
    return true;
}

void DriveDirFileSelector::driveActivated(int index) {
    if (index == shownDrive_) {
        return; // the same drive again: nothing changed
    }
    shownDrive_ = index;
    changeDrive(index, Feedback::Report);
}

// With drives "/" and "/media/usb" and the current directory "/media/usb/fw", choosing
// "/media/usb" opens "/media/usb/fw". Choosing "/" opens "/", because driveIndexOf assigns the
// current directory to the longer root.
bool DriveDirFileSelector::changeDrive(int index, Feedback feedback) {
    const QString root = driveRoot(index);
    const auto fail = [&](const QString& message) {
        if (feedback == Feedback::Report) {
            messages_.Inform(message);
        } else {
            // directoryPath_ still holds the previous directory, since showDirectory has not run,
            // so this brings its drive back into the box.
            showDriveOf(directoryPath_);
        }
        return false;
    };
    if (!volumes_.isReady(root) || !IsReadableDirectory(root)) {
        return fail(kDeviceUnavailable);
    }
    const QString current = CleanPath(volumes_.currentDirectory());
    const QString target = driveIndexOf(current) == index ? current : root;
    if (!IsReadableDirectory(target)) {
        return fail(kUnknownError);
    }
    showDirectory(target);
    return true;
}

void DriveDirFileSelector::directoryActivated(QTreeWidgetItem* item) {
    // Copied out first, because showDirectory clears the tree and thereby deletes item.
    const QString path = item->data(0, DirectoryList::kPathRole).toString();
    // A directory gone or closed since it was listed: read the present one
    // again, so that the list shows what is there now.
    showDirectory(IsReadableDirectory(path) ? path : directoryPath_);
}

bool DriveDirFileSelector::pickFile(const QString& name) {
    const QList<QListWidgetItem*> found =
        files_->findItems(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (found.isEmpty()) {
        return false;
    }
    // Changing the current item also selects it, so listeners get fileClicked through
    // fileSelectionChanged.
    files_->setCurrentItem(found.front());
    files_->scrollToItem(found.front());
    return true;
}

void DriveDirFileSelector::fileSelectionChanged() {
    const QString name = pickedFile();
    // The selection can also change to nothing, which is not a pick and is not reported.
    if (!name.isEmpty()) {
        emit fileClicked(name);
    }
}

// The path is stored first because both fill methods read it, and the signal goes last so that
// listeners find the new lists in place.
void DriveDirFileSelector::showDirectory(const QString& path) {
    directoryPath_ = path;
    showDriveOf(path);
    fillDirectories();
    fillFiles();
    emit directoryChanged(directory());
}

void DriveDirFileSelector::fillDirectories() {
    // Holds back the tree's signals while it is cleared and rebuilt, so nobody reacts to a
    // half-filled list.
    const QSignalBlocker block(directory_);
    directory_->clear();
    const int driveIndex = driveIndexOf(directoryPath_);
    // A directory outside all listed drives is shown from "/" down.
    const QString root = driveIndex >= 0 ? driveRoot(driveIndex) : QStringLiteral("/");
    const QIcon open = directory_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = directory_->style()->standardIcon(QStyle::SP_DirClosedIcon);

    const auto entry = [&](QTreeWidgetItem* parent, const QString& text, const QString& path,
                           const QIcon& icon) {
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
        item->setText(0, text);
        item->setIcon(0, icon);
        item->setData(0, DirectoryList::kPathRole, path);
        return item;
    };

    QTreeWidgetItem* current = entry(nullptr, QDir::toNativeSeparators(root), root, open);
    directory_->addTopLevelItem(current);
    QString path = root;
    // For root "/media/usb" and directory "/media/usb/a/b" this is "a/b": the loop nests a under
    // the root and b under a, and the subdirectories then go under b. For the root itself it is
    // ".", which adds no level.
    const QString below = QDir(root).relativeFilePath(directoryPath_);
    if (below != QLatin1String(".")) {
        for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path = ChildPath(path, part);
            current = entry(current, part, path, open);
        }
    }
    for (const QString& name : SortedEntries(directoryPath_, QDir::Dirs | QDir::NoDotAndDotDot)) {
        entry(current, name, ChildPath(directoryPath_, name), closed);
    }
    directory_->expandAll();
    directory_->setCurrentItem(current);
    directory_->scrollToItem(current);
}

void DriveDirFileSelector::fillFiles() {
    // Clearing the list drops the picked file; without the block that would be signalled as a
    // change of selection.
    const QSignalBlocker block(files_);
    files_->clear();
    files_->addItems(SortedEntries(directoryPath_, QDir::Files));
}

void DriveDirFileSelector::showDriveOf(const QString& path) {
    const int index = driveIndexOf(path);
    if (index >= 0) {
        drive_->setCurrentIndex(index);
        shownDrive_ = index;
    }
}

// All roots that match are beginnings of the same path, so the longest one is also the deepest
// mount.
int DriveDirFileSelector::driveIndexOf(const QString& path) const {
    int best = -1;
    for (int i = 0; i < drive_->count(); ++i) {
        if (Contains(driveRoot(i), path) &&
            (best < 0 || driveRoot(i).size() > driveRoot(best).size())) {
            best = i;
        }
    }
    return best;
}

QString DriveDirFileSelector::driveRoot(int index) const {
    return drive_->itemData(index).toString();
}

// "/home" and "a.hex" give "/home/a.hex"; the directory "/" gives "/a.hex" rather than a doubled
// separator.
QString JoinDirectoryAndName(const QString& directory, const QString& name) {
    return directory.endsWith(QDir::separator()) ? directory + name
                                                 : directory + QDir::separator() + name;
}

} // namespace quillon::ui
