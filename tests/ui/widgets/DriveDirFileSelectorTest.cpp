/*
 * Exercises a drive box, a directory list and a file list working together inside a shown dialog,
 * driven by simulated keys and clicks as well as by direct calls. Selector builds the dialog and
 * offers helpers that operate the widgets or turn their contents into string lists. SelectorDrives
 * puts a fake set of volumes, made of directories under a temporary folder, in place of the
 * system's own. The build step has to run before the widget helpers, because they look the widgets
 * up in the dialog it creates. Results are then read from three sides: the widgets, the signal
 * spies and the fake message recorder.
 */
#include "ui/widgets/DriveDirFileSelector.h"

#include "support/FakeVolumes.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/ModalDialog.h"
#include "ui/widgets/VolumeSource.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace quillon::uitest {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The host, the selector and the spies stay null until build has run, so a test that needs files
// on disk at the first listing creates them before it.
class Selector : public ::testing::Test {
  protected:
    // A dialog holding the trio and a default button, as the dialogs do.
    void build(ui::VolumeSource& volumes) {
        host = std::make_unique<ui::ModalDialog>();
        // The three strings are the object names by which drive(), dir() and files() find the
        // widgets again; change them together.
        selector = new ui::DriveDirFileSelector({"Drive1", "Dir1", "File1"}, messages, volumes,
                                                host.get());
        auto* button = new QPushButton(QStringLiteral("Load"), host.get());
        button->setObjectName(QStringLiteral("Command1"));
        // One button serves as both default and cancel, so an Enter that escapes the directory
        // list would click it. GoesIntoAndUpDirectoriesAndRefillsTheFiles counts on that to notice
        // such a leak.
        host->setDefaultAndCancel(button, button);
        auto* layout = new QHBoxLayout(host.get());
        layout->addWidget(selector->driveBox());
        layout->addWidget(selector->directoryList());
        layout->addWidget(selector->fileList());
        layout->addWidget(button);
        // The spies are attached once the selector exists, so whatever it signals while being
        // constructed is not counted. The exact counts in the tests start from here.
        changes =
            std::make_unique<QSignalSpy>(selector, &ui::DriveDirFileSelector::directoryChanged);
        picks = std::make_unique<QSignalSpy>(selector, &ui::DriveDirFileSelector::fileClicked);
        host->resize(900, 400); // room for the deepest test directory
        host->show();
        // A failed ASSERT returns from build only; the calling test body still goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    QComboBox* drive() { return Find<QComboBox>(host.get(), "Drive1"); }
    ui::DirectoryList* dir() { return Find<ui::DirectoryList>(host.get(), "Dir1"); }
    QListWidget* files() { return Find<QListWidget>(host.get(), "File1"); }

    QStringList driveItems() {
        QStringList items;
        for (int i = 0; i < drive()->count(); ++i) {
            items << drive()->itemText(i);
        }
        return items;
    }
    QStringList fileNames() {
        QStringList names;
        for (int i = 0; i < files()->count(); ++i) {
            names << files()->item(i)->text();
        }
        return names;
    }
    // The directory list as shown, one entry per line indented by depth,
    // the current directory marked with "*".
    QStringList dirTree() {
        // Entries are collected parent first, then children, whether or not a branch is expanded
        // on screen. With directory /tmp/x current, the result is "/", then "tmp" after two
        // spaces, then "x*" after four.
        QStringList lines;
        // A lambda cannot name itself through auto, so std::function holds it to allow the
        // recursive call.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            lines << QString(qsizetype{depth} * 2, QLatin1Char(' ')) + item->text(0) +
                         (item == dir()->currentItem() ? QStringLiteral("*") : QString());
            for (int i = 0; i < item->childCount(); ++i) {
                walk(item->child(i), depth + 1);
            }
        };
        for (int i = 0; i < dir()->topLevelItemCount(); ++i) {
            walk(dir()->topLevelItem(i), 0);
        }
        return lines;
    }
    QTreeWidgetItem* dirEntry(const QString& text) {
        const auto found = dir()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // EXPECT is used because ASSERT needs a function returning void. With no match, value(0)
        // yields a null pointer instead of reading past the end of the list.
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }
    // Making an entry current does not open it; the Return key does. The text must match one entry
    // in the whole tree, so directory names in a test should not repeat a name higher up the path.
    void enterDir(const QString& text) {
        dir()->setCurrentItem(dirEntry(text));
        QTest::keyClick(dir(), Qt::Key_Return);
    }
    void clickFile(const QString& name) {
        const auto found = files()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Item views take mouse events on their viewport, and visualItemRect is given in the
        // viewport's coordinates, so both must refer to it.
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, {},
                          files()->visualItemRect(found.front()).center());
    }
    // The three widgets as they are now, to see that a failure kept them.
    QStringList snapshot() { return QStringList{drive()->currentText()} + dirTree() + fileNames(); }

    // Members are destroyed in reverse order: the spies go first, then the dialog with its
    // widgets, and only then the message recorder and the temporary directory. Keep both of these
    // declared above the host.
    test::TempDir temp;
    FakeUserMessages messages;
    std::unique_ptr<ui::ModalDialog> host;
    ui::DriveDirFileSelector* selector = nullptr;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> picks;
};

// --- on the system's own volumes ---------------------------------------

TEST_F(Selector, StartsOnTheCurrentDirectoryAndItsVolume) {
    build(ui::CurrentVolumes());
    EXPECT_TRUE(driveItems().contains(QStringLiteral("/")));
    EXPECT_EQ(selector->directory(), QDir::currentPath());
    // The expected drive is the mount point holding the current directory, which need not be "/".
    EXPECT_EQ(selector->drive(), QStorageInfo(QDir::currentPath()).rootPath());
    EXPECT_TRUE(selector->pickedFile().isEmpty());
}

TEST_F(Selector, ListsTheDirectorySortedWithItsFilesAndSubdirectories) {
    // The names are picked to tell sort orders apart: by character code "Beta" would come before
    // "alpha", while the test wants alpha first. "A.S19" and "a.s19" differ in case alone and so
    // fix the order of such a pair.
    fs::create_directories(temp.path() / "sub" / "deeper");
    fs::create_directories(temp.path() / "Beta");
    fs::create_directories(temp.path() / "alpha");
    fs::create_directories(temp.path() / ".git");
    for (const char* name : {"b.hex", "A.S19", "a.s19", ".hidden.bin", "c"}) {
        temp.write(name, "x");
    }
    // Lies one level down, so it shows that the file list does not descend into subdirectories.
    temp.write("sub/inner.hex", "x");
    fs::create_symlink(temp.path() / "nowhere", temp.path() / "broken.hex");
    // The owner may read and write the pipe, so it has to be left out for what it is and not for
    // lack of permission.
    ASSERT_EQ(mkfifo((temp.path() / "pipe.hex").c_str(), 0600), 0);
    build(ui::CurrentVolumes());

    const QString path = Q(temp.path());
    ASSERT_TRUE(selector->selectDirectory(path));
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(selector->directory(), path);
    EXPECT_EQ(selector->drive(), QStorageInfo(path).rootPath());
    // A pipe would block the load for good; a broken link cannot be read.
    EXPECT_EQ(fileNames(), (QStringList{".hidden.bin", "A.S19", "a.s19", "b.hex", "c"}));
    // The expected tree is worked out from the real path, since the temporary directory's place
    // differs between machines. Each path part goes one level deeper, the last one gets the "*",
    // and its subdirectories follow one level below it.
    QStringList expected{QStringLiteral("/")};
    QString indent;
    // The leading slash would otherwise produce an empty first part and with it a blank level in
    // the tree.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        indent += QStringLiteral("  ");
        expected << indent + part;
    }
    expected.last() += QStringLiteral("*");
    for (const char* sub : {".git", "alpha", "Beta", "sub"}) {
        expected << indent + QStringLiteral("  ") + QLatin1String(sub);
    }
    EXPECT_EQ(dirTree(), expected);
}

TEST_F(Selector, GoesIntoAndUpDirectoriesAndRefillsTheFiles) {
    fs::create_directories(temp.path() / "sub" / "deeper");
    temp.write("top.hex", "x");
    temp.write("sub/inner.hex", "x");
    build(ui::CurrentVolumes());
    ASSERT_TRUE(selector->selectDirectory(Q(temp.path())));
    // A file is picked first so that the later check for an empty pick proves that changing
    // directory drops it.
    clickFile("top.hex");
    ASSERT_EQ(selector->pickedFile(), "top.hex");

    // Enter goes into the directory and stops there: the dialog's default
    // button is not pressed.
    QSignalSpy pressed(Find<QPushButton>(host.get(), "Command1"), &QPushButton::clicked);
    enterDir("sub");
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(selector->directory(), Q(temp.path() / "sub"));
    EXPECT_EQ(fileNames(), QStringList{"inner.hex"});
    EXPECT_TRUE(selector->pickedFile().isEmpty());
    // One change from selectDirectory and one from the Enter key; the click on a file adds none.
    EXPECT_EQ(changes->count(), 2);
    EXPECT_EQ(changes->last().at(0).toString(), Q(temp.path() / "sub"));

    // A double click does the same; an entry above goes up.
    QTreeWidgetItem* deeper = dirEntry("deeper");
    // QTest's double click on a widget is the second click's event alone.
    const QPoint at = dir()->visualItemRect(deeper).center();
    QTest::mouseClick(dir()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(selector->directory(), Q(temp.path() / "sub")); // one click only selects
    QTest::mouseDClick(dir()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(selector->directory(), Q(temp.path() / "sub" / "deeper"));
    // The entry named here is two levels above the current directory, so the move skips "sub" and
    // goes straight up.
    enterDir(Q(temp.path().filename()));
    EXPECT_EQ(selector->directory(), Q(temp.path()));
    EXPECT_EQ(fileNames(), QStringList{"top.hex"});

    // A directory removed after it was listed: the list is read again and
    // stays where it was.
    fs::create_directories(temp.path() / "gone");
    // The directory is current already, but selecting it again reads it anew. Without this the
    // tree would not hold "gone", and enterDir would have no entry to open.
    ASSERT_TRUE(selector->selectDirectory(Q(temp.path())));
    fs::remove(temp.path() / "gone");
    enterDir("gone");
    EXPECT_EQ(selector->directory(), Q(temp.path()));
    EXPECT_TRUE(dir()->findItems("gone", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Selector, PicksAFileByMouseAndKeys) {
    temp.write("a.hex", "x");
    temp.write("b.hex", "x");
    build(ui::CurrentVolumes());
    ASSERT_TRUE(selector->selectDirectory(Q(temp.path())));
    // Giving the list the focus picks nothing by itself.
    files()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(selector->pickedFile().isEmpty());
    EXPECT_EQ(picks->count(), 0);

    clickFile("b.hex");
    EXPECT_EQ(selector->pickedFile(), "b.hex");
    EXPECT_EQ(selector->pickedFilePath(), Q(temp.path() / "b.hex"));
    // Only a lower bound, because the first click both moves the current row and clicks it; the
    // test leaves open how many signals that makes and checks the last one.
    ASSERT_GE(picks->count(), 1);
    EXPECT_EQ(picks->last().at(0).toString(), "b.hex");
    // Clicked again: the dialog's name field is filled again.
    picks->clear();
    // The row is current already, so no change of row can account for the signal: the click itself
    // has to send it, exactly once.
    clickFile("b.hex");
    EXPECT_EQ(picks->count(), 1);
    // The files are sorted, so Up goes from b.hex in the second row to a.hex in the first.
    QTest::keyClick(files(), Qt::Key_Up);
    EXPECT_EQ(selector->pickedFile(), "a.hex");
    EXPECT_EQ(picks->last().at(0).toString(), "a.hex");
}

TEST_F(Selector, AMissingDirectoryIsRefusedSilently) {
    build(ui::CurrentVolumes());
    const QStringList before = snapshot();
    EXPECT_FALSE(selector->selectDirectory(Q(temp.path() / "missing")));
    // The empty path needs its own refusal, since Qt's QDir takes an empty path as the current
    // directory.
    EXPECT_FALSE(selector->selectDirectory(QString()));
    temp.write("file.hex", "x");
    // This path exists but is a file, so a mere test for existence would not be enough.
    EXPECT_FALSE(selector->selectDirectory(Q(temp.path() / "file.hex")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(changes->count(), 0);
    EXPECT_TRUE(messages.entries.empty());
}

TEST(JoinDirectoryAndName, AddsTheSeparatorOnlyWhenMissing) {
    // The root already ends in its separator; adding another would give "//prog.hex".
    EXPECT_EQ(ui::JoinDirectoryAndName("/", "prog.hex"), "/prog.hex");
    EXPECT_EQ(ui::JoinDirectoryAndName("/data", "prog.hex"), "/data/prog.hex");
    EXPECT_EQ(ui::JoinDirectoryAndName("/data/", "prog.hex"), "/data/prog.hex");
}

// --- drives made of test directories -------------------------------------

class SelectorDrives : public Selector {
  protected:
    void SetUp() override {
        for (const char* d : {"b/proj", "a/mnt/inner", "cdrom"}) {
            fs::create_directories(temp.path() / d);
        }
        temp.write("a/root.hex", "x");
        temp.write("b/proj/prog.hex", "x");
        // Given out of order on purpose, to show that the selector sorts. "a/mnt" lies inside "a",
        // so one directory is both an entry in the tree of "a" and the root of a volume of its
        // own.
        volumes.rootList = {root("b"), root("a"), root("cdrom"), root("a/mnt")};
        // The directory does exist on disk, so what makes this drive unavailable is its not-ready
        // mark.
        volumes.notReady = {root("cdrom")};
        volumes.current = root("b/proj");
        build(volumes);
    }
    QString root(const char* name) { return Q(temp.path() / name); }
    void choose(const QString& driveText) {
        const int index = drive()->findText(driveText);
        ASSERT_GE(index, 0) << driveText.toStdString();
        // Setting the index from code does not emit activated, which Qt keeps for choices by the
        // user, so the signal is sent by hand afterwards.
        drive()->setCurrentIndex(index);
        emit drive()->activated(index); // what a pick in the open list sends
    }

    FakeVolumes volumes;
};

TEST_F(SelectorDrives, ListsDrivesSortedAndOpensEachOnItsCurrentDirectory) {
    EXPECT_EQ(driveItems(), (QStringList{root("a"), root("a/mnt"), root("b"), root("cdrom")}));
    EXPECT_EQ(selector->drive(), root("b"));
    EXPECT_EQ(selector->directory(), root("b/proj"));
    // Nothing above the drive's root is shown.
    EXPECT_EQ(dirTree(), (QStringList{root("b"), "  proj*"}));

    choose(root("a"));
    // The volumes' current directory, b/proj, is not on this drive, so the drive opens on its
    // root.
    EXPECT_EQ(selector->directory(), root("a"));
    EXPECT_EQ(fileNames(), QStringList{"root.hex"});
    // The drive holding the current directory opens on it again.
    choose(root("b"));
    EXPECT_EQ(selector->directory(), root("b/proj"));
    EXPECT_EQ(changes->count(), 2);

    // Picking the drive already shown changes nothing.
    ASSERT_TRUE(selector->selectDirectory(root("b")));
    changes->clear();
    choose(root("b"));
    EXPECT_EQ(selector->directory(), root("b"));
    EXPECT_EQ(changes->count(), 0);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(SelectorDrives, EnteringAnotherVolumesRootMovesTheDriveSelector) {
    choose(root("a"));
    // The path a/mnt lies under both roots, "a" and "a/mnt". The deeper one has to win, and the
    // tree then starts at the new root, with "a" no longer shown.
    enterDir("mnt");
    EXPECT_EQ(selector->drive(), root("a/mnt"));
    EXPECT_EQ(dirTree(), (QStringList{root("a/mnt") + "*", "  inner"}));
    // A stored directory brings its own drive along.
    ASSERT_TRUE(selector->selectDirectory(root("b/proj")));
    EXPECT_EQ(selector->drive(), root("b"));
}

TEST_F(SelectorDrives, ADriveThatIsNotReadyKeepsTheListsWhereTheyWere) {
    const QStringList before = dirTree() + fileNames();
    choose(root("cdrom"));
    EXPECT_EQ(messages.texts(), QStringList{"Device unavailable"});
    // The drive box stays on the drive that failed while the directory and file lists still show
    // b/proj, so the box and the lists disagree here.
    EXPECT_EQ(selector->drive(), root("cdrom"));
    EXPECT_EQ(dirTree() + fileNames(), before);
    EXPECT_EQ(selector->directory(), root("b/proj"));
    EXPECT_EQ(changes->count(), 0);

    // Asked of the selector, with and without the message: a drive that is
    // not there at all counts as not available.
    messages.clear();
    // Brings the box back from cdrom to b. It succeeds without a message, so the two texts counted
    // below come from the two refusals.
    ASSERT_TRUE(selector->selectDrive(root("b"), ui::DriveDirFileSelector::Feedback::Report));
    EXPECT_FALSE(selector->selectDrive(root("cdrom"), ui::DriveDirFileSelector::Feedback::Report));
    // No volume has this root, and no directory of that name was created either.
    EXPECT_FALSE(selector->selectDrive(root("zip"), ui::DriveDirFileSelector::Feedback::Report));
    EXPECT_EQ(messages.texts(), (QStringList{"Device unavailable", "Device unavailable"}));
    messages.clear();
    // The reported failures may have left the box on another drive, so it is set to b again before
    // the snapshot is taken.
    ASSERT_TRUE(selector->selectDrive(root("b"), ui::DriveDirFileSelector::Feedback::Report));
    const QStringList kept = snapshot();
    // Unlike a reported failure, a silent one must leave the drive box alone too; the snapshot
    // includes its text.
    EXPECT_FALSE(selector->selectDrive(root("cdrom"), ui::DriveDirFileSelector::Feedback::Silent));
    EXPECT_FALSE(selector->selectDrive(root("zip"), ui::DriveDirFileSelector::Feedback::Silent));
    EXPECT_EQ(snapshot(), kept);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(SelectorDrives, AReadyDriveWhoseDirectoryCannotBeReadIsAnUnknownError) {
    // Changed after build, and the selector has to see the new value when the drive is picked. The
    // path lies on drive "a", which is ready, but was never created, so the failure comes from
    // reading the directory and not from the drive.
    volumes.current = root("a/vanished");
    choose(root("a"));
    EXPECT_EQ(selector->directory(), root("b/proj"));
    EXPECT_EQ(messages.texts(), QStringList{"Unkwoun Error!"});
    EXPECT_EQ(selector->drive(), root("a"));
    EXPECT_EQ(fileNames(), QStringList{"prog.hex"});
}

} // namespace
} // namespace quillon::uitest
