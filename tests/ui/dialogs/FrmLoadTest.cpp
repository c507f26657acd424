/*
 * Drives the file load dialog from opening to closing against real files in a temporary directory.
 * Tests put a directory into the settings, open the dialog on it, click a file, type a window and
 * perhaps an offset, and press Enter; then they look at messages, image bytes, main window and
 * recorded writes. Three outcomes are kept apart: a refused entry touches nothing, a failed load
 * keeps the bytes placed so far and resets the dump, and a finished load also stores its window
 * and directory and closes the dialog. The last test compares a whole image with one loaded
 * without the dialog.
 */
#include "ui/dialogs/FrmLoad.h"

#include "base/AddressText.h"
#include "load/ObjectFileLoader.h"
#include "support/BusyProbe.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/DriveDirFileSelector.h"
#include "ui/widgets/ModalDialog.h"
#include "ui/widgets/VolumeSource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace quillon::uitest {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Two bytes, 11 22, at 00002000.
constexpr const char* kSmallHex = ":022000001122AB\r\n:00000001FF\r\n";
// Three data records; the third's checksum is wrong (78 is right).
constexpr const char* kBadSumHex = ":02010000AABB98\r\n"
                                   ":02011000CCDD44\r\n"
                                   ":02012000EE7700\r\n"
                                   ":00000001FF\r\n";

// Owns the files on disk and the dialog. The main window is not started in SetUp but by the first
// open(), so a test can still put values into the settings before anything reads them.
class FileLoad : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        temp.write("prog.hex", kSmallHex);
        temp.write("bad.hex", kBadSumHex);
        fs::create_directories(temp.path() / "sub");
        temp.write("sub/other.hex", kSmallHex);
    }

    // Starts the main window with a dump shown, then opens the dialog.
    void open() {
        // A second opening keeps the running window with its image and settings. The dump is shown
        // just once, so after a load has reset it, reopening does not bring it back.
        if (!window) {
            start();
            click("cmdedit");
            ASSERT_EQ(dumpLines().size(), 7);
        }
        // Forgets the writes made while preparing, such as those of openOn(), so that later checks
        // on the record see what this dialog wrote.
        settings.writes.clear();
        dialog = std::make_unique<ui::FrmLoad>(context(), window.get());
        dialog->show();
        // Clicks and paint checks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Opens on dir, as the store leaves it after a load from there.
    void openOn(const fs::path& dir) {
        // Both keys are needed: a stored directory without a stored drive is ignored, as a row of
        // FileLoadFromStore shows.
        settings.Write(keys::LoadDrive, QStorageInfo(Q(dir)).rootPath().toStdString());
        settings.Write(keys::LoadDir, dir.string());
        open();
    }

    template <typename T> T* in(const char* name) { return Find<T>(dialog.get(), name); }
    QLineEdit* field(const char* name) { return in<QLineEdit>(name); }
    QPushButton* button(const char* name) { return in<QPushButton>(name); }
    void retype(const char* name, const char* keys) {
        field(name)->clear();
        QTest::keyClicks(field(name), QString::fromLatin1(keys));
    }
    // Picks a file with a real click in the middle of its list entry. The click goes to the
    // viewport because that is the widget which receives an item view's mouse events. The name
    // must match one entry exactly.
    void pick(const char* name) {
        auto* files = in<QListWidget>("File1");
        const auto found = files->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                          files->visualItemRect(found.front()).center());
    }
    // The click toggles Check1, so this expects it to be unchecked, as it is in a new dialog.
    // Text2 stays hidden until then and could not be typed into.
    void showOffset(const char* keys) {
        QTest::mouseClick(in<QCheckBox>("Check1"), Qt::LeftButton);
        ASSERT_FALSE(field("Text2")->isHidden());
        retype("Text2", keys);
    }
    // Return in a field triggers the default button, Command1, so this starts the load from
    // whichever field is named.
    void enterIn(const char* name) { QTest::keyClick(field(name), Qt::Key_Return); }
    // Uses the address as the index, which holds here because the image starts at address 0.
    std::uint8_t byteAt(std::int64_t address) { return state.Buffer.Bytes[address]; }
    // The state after the loader has run, whether it succeeded or not: the old dump may no longer
    // match the image, so it is gone and paging is off.
    void expectDumpReset() {
        EXPECT_TRUE(dumpLines().isEmpty());
        EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
        EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());
    }

    test::TempDir temp;
    // The dialog is also a child of the main window. As a member of the derived class it is
    // destroyed before the fixture's window, which therefore no longer has it as a child to delete
    // a second time.
    std::unique_ptr<ui::FrmLoad> dialog;
};

// --- opening ------------------------------------------------------------

QStringList TabOrder(QWidget* dialog) {
    // The focus chain also runs through widgets that are of no interest here, so just these names
    // are kept.
    const QStringList controls{"Drive1", "Dir1",   "File1", "Text1",    "Text4",
                               "Text3",  "Check1", "Text2", "Command1", "Command2"};
    QStringList order;
    auto* first = dialog->findChild<QWidget*>(QStringLiteral("Dir1"));
    // The focus chain is a ring. The walk starts at Dir1 and ends when the next widget is Dir1
    // again; without that check it would never stop. If Dir1 is not found, the result is empty and
    // the comparison fails.
    for (QWidget* w = first; w != nullptr; w = w->nextInFocusChain()) {
        if (controls.contains(w->objectName()) && !order.contains(w->objectName())) {
            order << w->objectName();
        }
        if (w->nextInFocusChain() == first) {
            break;
        }
    }
    return order;
}

TEST_F(FileLoad, OpensOnTheDefaultsWithEveryControl) {
    open();
    EXPECT_EQ(dialog->objectName(), "frmload");
    EXPECT_EQ(dialog->windowTitle(), "File Load");
    EXPECT_EQ(in<QLabel>("Label1")->text(), "File Name");
    EXPECT_EQ(in<QLabel>("Label4")->text(), "FirstAddress");
    EXPECT_EQ(in<QLabel>("Label3")->text(), "LastAddress");
    EXPECT_EQ(in<QCheckBox>("Check1")->text(), "OffsetAddress");
    EXPECT_FALSE(in<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(field("Text1")->text(), "");
    // The name field is for display: a file is chosen by picking it in the list, not by typing.
    EXPECT_FALSE(field("Text1")->isEnabled());
    EXPECT_EQ(field("Text4")->text(), "00000000");
    EXPECT_EQ(field("Text3")->text(), "0007FFFF");
    EXPECT_TRUE(field("Text2")->isHidden());
    EXPECT_EQ(field("Text2")->text(), "0");
    for (const char* name : {"Text4", "Text3", "Text2"}) {
        EXPECT_TRUE(QFontInfo(field(name)->font()).fixedPitch()) << name;
    }
    EXPECT_EQ(button("Command1")->text(), "Load");
    EXPECT_TRUE(button("Command1")->isDefault());
    EXPECT_FALSE(button("Command2")->isDefault());
    EXPECT_EQ(button("Command2")->text(), "Cancel");
    // Drive1 stands last because the walk begins at Dir1; in the ring it is the control just
    // before it.
    EXPECT_EQ(TabOrder(dialog.get()),
              (QStringList{"Dir1", "File1", "Text1", "Text4", "Text3", "Check1", "Text2",
                           "Command1", "Command2", "Drive1"}));
    // The current directory and its drive, with nothing picked.
    EXPECT_EQ(in<QComboBox>("Drive1")->currentText(), QStorageInfo(QDir::currentPath()).rootPath());
    // The list item carries its full path under kPathRole, while its visible text is a single
    // directory name.
    EXPECT_EQ(in<ui::DirectoryList>("Dir1")->currentItem()->data(0, ui::DirectoryList::kPathRole),
              QDir::currentPath());
    EXPECT_TRUE(in<QListWidget>("File1")->selectedItems().isEmpty());
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(FileLoad, FileListShowsFortyCharacterNamesWhole) {
    temp.write(kFortyCharacterName.toStdString(), "S9030000FC\r\n");
    // The file just has to be listed. It is written before the opening so that the list finds it,
    // and it is never loaded.
    openOn(temp.path());
    // Zero or less means that no pixel of the name is cut off at the edge of the list.
    EXPECT_LE(PixelsCutOff(in<QListWidget>("File1"), kFortyCharacterName), 0);
}

TEST_F(FileLoad, BothOpenersShowAFreshDialogEachTime) {
    start();
    QStringList seen;
    // Notes what each opening shows before changing it. The button and the menu item both come
    // through here, so two equal entries prove that neither gets a dialog used before.
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        auto* first = Find<QLineEdit>(&opened, "Text4");
        auto* check = Find<QCheckBox>(&opened, "Check1");
        auto* offset = Find<QLineEdit>(&opened, "Text2");
        seen << opened.objectName() + " " + first->text() + " " + offset->text() +
                    (check->isChecked() ? " checked" : " unchecked") +
                    (offset->isHidden() ? " hidden" : " shown");
        // Left behind by this opening; the next one must not see it.
        first->setText(QStringLiteral("1234"));
        check->setChecked(true);
        offset->setText(QStringLiteral("-10"));
        // Rejected makes this a cancelled opening, so the values set above must not reach the
        // settings either.
        return static_cast<int>(QDialog::Rejected);
    });
    click("cmdload");
    child<QAction>("mnuload")->trigger();
    EXPECT_EQ(seen, (QStringList{"frmload 00000000 0 unchecked hidden",
                                 "frmload 00000000 0 unchecked hidden"}));
    EXPECT_TRUE(settings.writes.empty());
}

// What the store holds before the opening, and which directory the lists should then show.
struct StoreCase {
    const char* name;
    bool storeDrive;
    const char* drive; // nullptr: the temporary directory's volume
    const char* dir;   // below the temporary directory; nullptr: not stored
    bool expectTemp;   // the lists show the stored directory, else the current one
};

class FileLoadFromStore : public FileLoad, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(FileLoadFromStore, BringsBackTheStoredDirectoryOrSkipsSilently) {
    const StoreCase& c = GetParam();
    settings.Write(keys::LoadFirst, "7FFF"); // shown as stored, not completed
    // Five digits stay five digits: completing to eight happens when a load is started, not when
    // stored texts are shown.
    settings.Write(keys::LoadLast, "12345");
    if (c.storeDrive) {
        settings.Write(keys::LoadDrive,
                       c.drive != nullptr ? std::string(c.drive)
                                          : QStorageInfo(Q(temp.path())).rootPath().toStdString());
    }
    if (c.dir != nullptr) {
        // For "." the normalised path ends in a separator, while the path expected from the list
        // has none, so the dialog has to treat both forms as the same directory.
        settings.Write(keys::LoadDir, (temp.path() / c.dir).lexically_normal().string());
    }
    open();
    EXPECT_EQ(field("Text4")->text(), "7FFF");
    EXPECT_EQ(field("Text3")->text(), "12345");
    const QString shown = in<ui::DirectoryList>("Dir1")
                              ->currentItem()
                              ->data(0, ui::DirectoryList::kPathRole)
                              .toString();
    // In the rows where the store cannot be followed, the dialog falls back to the current
    // directory and, as the last check shows, says nothing about it.
    EXPECT_EQ(shown, c.expectTemp ? Q(temp.path()) : QDir::currentPath());
    QStringList files;
    for (int i = 0; i < in<QListWidget>("File1")->count(); ++i) {
        files << in<QListWidget>("File1")->item(i)->text();
    }
    // The names are compared just for the temporary directory, since the contents of the current
    // one depend on where the tests run. The subdirectory "sub" must not appear among the files.
    if (c.expectTemp) {
        EXPECT_EQ(files, (QStringList{"bad.hex", "prog.hex"}));
    }
    // The drive follows the directory that is shown, not the stored drive. With "/no-such-volume"
    // stored, the box still shows the volume of the temporary directory.
    EXPECT_EQ(in<QComboBox>("Drive1")->currentText(), QStorageInfo(shown).rootPath());
    EXPECT_TRUE(messages.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileLoadFromStore,
    ::testing::Values(StoreCase{"drive_and_dir", true, nullptr, ".", true},
                      StoreCase{"dir_without_drive_ignored", false, nullptr, ".", false},
                      StoreCase{"dir_gone", true, nullptr, "gone", false},
                      StoreCase{"drive_gone_dir_still_used", true, "/no-such-volume", ".", true}),
    test::RowName{});

// --- checks before the load ---------------------------------------------

struct CheckCase {
    // One row is one entry with its first fault. The shown texts tell whether the checks got as
    // far as completing the addresses.
    const char* name;
    bool pickFile;
    bool stored; // the addresses come from the store, else they are typed
    const char* first;
    const char* last;
    const char* offset; // nullptr: Check1 stays unchecked
    const char* message;
    const char* shownFirst;
    const char* shownLast;
};

class FileLoadCheck : public FileLoad, public ::testing::WithParamInterface<CheckCase> {};

// Fixes the order of the checks: file name, empty first address, empty last address, empty offset,
// malformed offset, then each address against the image, and last the order of the two.
TEST_P(FileLoadCheck, ReportsTheFirstFaultAndLoadsNothing) {
    const CheckCase& c = GetParam();
    if (c.stored) {
        // Has to happen before the opening, because the dialog reads these texts when it is made.
        settings.Write(keys::LoadFirst, c.first);
        settings.Write(keys::LoadLast, c.last);
    }
    openOn(temp.path());
    // A known name in the main window, so that a refused load which still changed it would be
    // noticed.
    window->setCurrentFile(QStringLiteral("old.hex"));
    if (!c.stored) {
        retype("Text4", c.first);
        retype("Text3", c.last);
    }
    if (c.pickFile) {
        pick("prog.hex");
    }
    if (c.offset != nullptr) {
        showOffset(c.offset);
    }
    enterIn("Text3");

    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(field("Text4")->text(), c.shownFirst);
    EXPECT_EQ(field("Text3")->text(), c.shownLast);
    // Where prog.hex would place its first byte. FF means that the image was not written.
    EXPECT_EQ(byteAt(0x2000), 0xFF);
    EXPECT_EQ(text("Text1"), "old.hex");
    EXPECT_EQ(dumpLines().size(), 7); // nothing reached the loader
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
}

// Addresses are completed after the offset has passed: sign_inside_offset leaves "80000" as typed,
// while first_outside shows 00080000. An empty offset and a malformed one have messages that
// differ by a space. In nine_digits_unsigned the field accepts nine characters, but the ninth
// place is meant for a sign. A stored text that is no address stays as it is, while the other
// field is still completed.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileLoadCheck,
    ::testing::Values(
        // Each row has later faults too: the first in order is the one shown.
        CheckCase{"no_file", false, false, "", "", "", "Select File Name!", "", ""},
        CheckCase{"first_empty", true, false, "", "", "", "First Address Error!", "", ""},
        CheckCase{"last_empty", true, false, "80000", "", "", "Last Address Error!", "80000", ""},
        CheckCase{"offset_empty", true, false, "2000", "1000", "", "Offset Address Error!", "2000",
                  "1000"},
        CheckCase{"sign_inside_offset", true, false, "80000", "0", "12-34", "OffsetAddress Error!",
                  "80000", "0"},
        CheckCase{"two_signs", true, false, "0", "7ffff", "+-1", "OffsetAddress Error!", "0",
                  "7FFFF"},
        CheckCase{"sign_without_digits", true, false, "0", "7ffff", "-", "OffsetAddress Error!",
                  "0", "7FFFF"},
        CheckCase{"nine_digits_unsigned", true, false, "0", "7ffff", "123456789",
                  "OffsetAddress Error!", "0", "7FFFF"},
        CheckCase{"first_outside", true, false, "80000", "80001", nullptr, "First Address Error!",
                  "00080000", "00080001"},
        CheckCase{"last_outside", true, false, "7FFFF", "80000", "-1", "Last Address Error!",
                  "0007FFFF", "00080000"},
        CheckCase{"first_above_last", true, false, "1000", "fff", nullptr, "Address Error!",
                  "00001000", "00000FFF"},
        // Stored texts that typing could not give are refused, not misread.
        CheckCase{"stored_first_not_hex", true, true, "12G4", "7FFFF", nullptr,
                  "First Address Error!", "12G4", "0007FFFF"},
        CheckCase{"stored_last_too_long", true, true, "0", "100000000", nullptr,
                  "Last Address Error!", "00000000", "100000000"}),
    test::RowName{});

// Nine characters are one sign and eight hex digits. Typing is filtered key by key, so a refused
// key is dropped and the next one still counts.
TEST_F(FileLoad, OffsetFieldTakesHexAndSignsUpToNineCharacters) {
    openOn(temp.path());
    showOffset("abc");
    EXPECT_EQ(field("Text2")->text(), "ABC");
    retype("Text2", "-12345678 9x");
    // The sign and eight digits fill the field, so the space, the 9 and the x that follow have no
    // effect.
    EXPECT_EQ(field("Text2")->text(), "-12345678");
    retype("Text2", "g.%' ");
    EXPECT_EQ(field("Text2")->text(), "");
    // Only pasting gets past nine characters; completing would cut it.
    pick("prog.hex");
    // A sign and nine digits. Cut to its last eight digits it would read as -00002000, a valid
    // offset that would put the file's bytes at address 0, so it must be refused instead.
    field("Text2")->setText(QStringLiteral("-100002000"));
    enterIn("Text2");
    EXPECT_EQ(messages.texts(), QStringList{"OffsetAddress Error!"});
    EXPECT_EQ(byteAt(0x2000), 0xFF);
}

// --- loads ----------------------------------------------------------------

struct OffsetCase {
    const char* name;
    const char* offset;
    // Check1 is unchecked again before the load. The typed text then no longer counts, and the
    // offset is 0.
    bool hideAgain;
    std::int64_t loadOffset;
};

class FileLoadOffset : public FileLoad, public ::testing::WithParamInterface<OffsetCase> {};

// Loads the same two bytes with differently written offsets and looks for them at the shifted
// address. With and without leading zeros, and with or without a plus sign, the value must be the
// same.
TEST_P(FileLoadOffset, ShiftsEveryRecord) {
    const OffsetCase& c = GetParam();
    openOn(temp.path());
    pick("prog.hex");
    showOffset(c.offset);
    if (c.hideAgain) {
        QTest::mouseClick(in<QCheckBox>("Check1"), Qt::LeftButton);
        EXPECT_TRUE(field("Text2")->isHidden());
    }
    // Text2 cannot take the key when it is hidden, so the load is then started from Text3.
    enterIn(c.hideAgain ? "Text3" : "Text2");
    ASSERT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(state.LoadOffset, c.loadOffset);
    // The file puts its bytes at 2000, so -1000 moves them to 1000 and +1000 to 3000, both inside
    // the default window.
    const std::int64_t at = 0x2000 + c.loadOffset;
    EXPECT_EQ(byteAt(at), 0x11);
    EXPECT_EQ(byteAt(at + 1), 0x22);
    // The unshifted place must stay FF. Without an offset it is the target itself, so there the
    // check does not apply.
    if (c.loadOffset != 0) {
        EXPECT_EQ(byteAt(0x2000), 0xFF);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileLoadOffset,
    ::testing::Values(OffsetCase{"minus", "-1000", false, -0x1000},
                      OffsetCase{"plus", "+1000", false, 0x1000},
                      OffsetCase{"unsigned", "1000", false, 0x1000},
                      OffsetCase{"minus_eight_digits", "-00001000", false, -0x1000},
                      OffsetCase{"plus_eight_digits", "+00001000", false, 0x1000},
                      OffsetCase{"hidden_again", "1000", true, 0}),
    test::RowName{});

// Follows one load through all its effects: the busy phase, the message, the image, the stored
// values, the closing and the next opening.
TEST_F(FileLoad, ASuccessfulLoadReportsStoresAndCloses) {
    openOn(temp.path());
    pick("prog.hex");
    EXPECT_EQ(field("Text1")->text(), "prog.hex");
    retype("Text4", "0");
    retype("Text3", "7ffff");
    // Made after the typing, so that the recorded changes come from the load and not from filling
    // in the fields.
    BusyProbe probe{button("Command1"), button("Command2"), field("Text4"), field("Text3")};
    // Stays false if no message comes. The hook below reads the pointer while the message is being
    // raised, which cannot be seen afterwards.
    bool pointerNormalAtMessage = false;
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        pointerNormalAtMessage = !e.pointerBusy;
        // The name is in the main window before the message comes.
        EXPECT_EQ(text("Text1"), "prog.hex");
    };
    enterIn("Text3");

    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_TRUE(pointerNormalAtMessage);
    // The pointer is already busy when the buttons go off and no longer busy when they come back
    // on, so it is set first and restored before them.
    EXPECT_EQ(probe.changes, (QStringList{"Command1 off busy", "Command2 off busy", "Command1 on",
                                          "Command2 on"}));
    // Seen before the load runs: disabled buttons and the completed window.
    EXPECT_EQ(probe.sortedBusyPaints(), (QStringList{"Command1 off", "Command2 off",
                                                     "Text3 '0007FFFF'", "Text4 '00000000'"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The shared state gets the full path, while the main window shows the bare file name.
    EXPECT_EQ(state.LoadFilePath, (temp.path() / "prog.hex").string());
    EXPECT_EQ(byteAt(0x2000), 0x11);
    EXPECT_EQ(text("Text1"), "prog.hex");
    const std::string drive = QStorageInfo(Q(temp.path())).rootPath().toStdString();
    // The window is stored in its completed form, though "0" and "7ffff" were typed. Order and
    // number of the writes are fixed as well.
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"Address/LoadFirst=00000000", "Address/LoadLast=0007FFFF",
                                        "FilePath/LoadDrive=" + drive,
                                        "FilePath/LoadDir=" + temp.path().string()}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    expectDumpReset();
    EXPECT_EQ(state.ErrorFlag, kErrorNone);

    // The next opening starts where this one ended, with no file picked.
    open();
    // These texts now come from the store written above. The file name is not stored, so it starts
    // empty.
    EXPECT_EQ(field("Text4")->text(), "00000000");
    EXPECT_EQ(field("Text1")->text(), "");
    EXPECT_EQ(in<ui::DirectoryList>("Dir1")->currentItem()->data(0, ui::DirectoryList::kPathRole),
              Q(temp.path()));
}

// The system's message stays; the status bar and the Memory Map's summary
// say what the load placed and what it left outside the window.
TEST_F(FileLoad, TheStatusBarTellsWhatWasLoadedAndWhatWasLeftOut) {
    // Four bytes at 08000000, and two at 00002000 that land.
    temp.write("stm32.hex", ":020000040800F2\r\n:04000000DEADBEEFC4\r\n"
                            ":020000040000FA\r\n:022000001122AB\r\n:00000001FF\r\n");
    openOn(temp.path());
    pick("stm32.hex");
    enterIn("Text4");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    // The type 04 record with 0800 puts the next four bytes at 08000000, far above the window; the
    // one with 0000 brings the address back, so the last two bytes land at 2000. Bytes outside the
    // window are left out and counted, and the load still ends as complete.
    const QString expected = "stm32.hex: 2 bytes loaded, 4 bytes at 08000000-08000003 outside "
                             "the window 00000000-0007FFFF";
    auto* bar = window->findChild<QStatusBar*>(QStringLiteral("statusbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->currentMessage(), expected);
    window->openMemoryMap();
    auto* summary = window->findChild<QLabel*>(QStringLiteral("lblsummary"));
    ASSERT_NE(summary, nullptr);
    // The summary must end with the very text of the status bar, so both places describe the last
    // load alike.
    EXPECT_TRUE(summary->text().endsWith("; last load " + expected))
        << summary->text().toStdString();

    // A load that fails part way says so; Buffer Clear forgets the last load.
    open();
    pick("bad.hex");
    enterIn("Text4");
    // Three records of two bytes each. The third has the wrong checksum but is placed before the
    // sum is found to be wrong, so it counts.
    EXPECT_EQ(bar->currentMessage(), "bad.hex: load failed, 6 bytes loaded");
    // A failed load leaves the dialog open, so it is closed here by hand.
    dialog->close();
    window->clearBuffer();
    EXPECT_EQ(window->lastLoadText(), "");
}

// A file without a single byte is no error: the dialog closes and the name reaches the main window
// as after any other load.
TEST_F(FileLoad, AnEmptyFileIsASuccessfulLoad) {
    temp.write("empty.bin", "");
    openOn(temp.path());
    pick("empty.bin");
    enterIn("Text4");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(text("Text1"), "empty.bin");
}

TEST_F(FileLoad, AFailedLoadStoresNothingAndStaysOpen) {
    openOn(temp.path());
    window->setCurrentFile(QStringLiteral("old.hex"));
    pick("bad.hex");
    // The first record of bad.hex lies at 100, so the window begins exactly at the first byte
    // placed.
    retype("Text4", "100");
    enterIn("Text4");

    ASSERT_EQ(messages.texts(), QStringList{"SUM Error"});
    const FakeUserMessages::Entry& shown = messages.entries.front();
    EXPECT_EQ(shown.kind, FakeUserMessages::Kind::Show);
    // The bad checksum is on the third line of the file. The message carries that number, and the
    // detail repeats it after the path.
    EXPECT_EQ(shown.message.line, 3);
    EXPECT_TRUE(shown.detail.startsWith(Q(temp.path() / "bad.hex") + ":3")) << shown.detail;
    // What came before the failing checksum stays, the failing record included.
    const std::vector<std::pair<std::int64_t, int>> placed{
        {0x100, 0xAA}, {0x101, 0xBB}, {0x110, 0xCC}, {0x111, 0xDD}, {0x120, 0xEE}, {0x121, 0x77}};
    // All six bytes are there, so a failed load is not rolled back. The image must not be taken
    // for unchanged after an error.
    for (const auto& [address, value] : placed) {
        EXPECT_EQ(byteAt(address), value) << address;
    }
    EXPECT_TRUE(dialog->isVisible());
    // The fields were completed before the loader ran and keep that form. The name in the main
    // window changes just on success, so it is still the old one.
    EXPECT_EQ(field("Text4")->text(), "00000100");
    EXPECT_EQ(text("Text1"), "old.hex");
    EXPECT_TRUE(settings.writes.empty());
    // The flag is back at none once the error has been reported, so the next load starts without
    // an old failure.
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    expectDumpReset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command2")->isEnabled());

    // The dialog is still usable: the next file loads.
    messages.clear();
    // The same dialog is used on purpose: the failure must leave it with working buttons and a
    // list that can still be clicked.
    pick("prog.hex");
    retype("Text4", "0");
    enterIn("Text4");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(text("Text1"), "prog.hex");
}

// The list was filled while the file existed, so its name can still be picked and passes the
// checks before the load. The fault appears when the loader tries to read.
TEST_F(FileLoad, AFileGoneSinceItWasListedIsReportedWithItsNameAndReason) {
    openOn(temp.path());
    pick("prog.hex");
    fs::remove(temp.path() / "prog.hex");
    enterIn("Text3");
    ASSERT_EQ(messages.entries.size(), 1U);
    const FakeUserMessages::Entry& shown = messages.entries.front();
    EXPECT_EQ(shown.message.kind, MessageKind::ReadError);
    EXPECT_TRUE(shown.detail.contains(Q(temp.path() / "prog.hex"))) << shown.detail;
    // The reason must be the system's own text for a missing file, whatever its wording on this
    // platform, so it is asked for and not written out here.
    EXPECT_TRUE(shown.detail.contains(QString::fromLatin1(std::strerror(ENOENT)))) << shown.detail;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    // No byte was placed, yet the dump is reset: reaching the loader is enough for that, unlike an
    // entry refused beforehand.
    expectDumpReset();
}

TEST_F(FileLoad, ChangingTheDirectoryForgetsThePickedName) {
    openOn(temp.path());
    pick("prog.hex");
    auto* dir = in<ui::DirectoryList>("Dir1");
    // The search has to be recursive because the directories form a tree. If "sub" is not found,
    // value(0) gives a null item instead of reading past the end.
    dir->setCurrentItem(dir->findItems("sub", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    // In the directory list Return enters the chosen directory; it does not start a load as it
    // does in the text fields.
    QTest::keyClick(dir, Qt::Key_Return);
    EXPECT_EQ(field("Text1")->text(), "");
    // The old name must not be joined to the new directory, so a load without a new pick is
    // refused for lack of a file. The single message also shows that the change itself raised
    // none.
    enterIn("Text3");
    EXPECT_EQ(messages.texts(), QStringList{"Select File Name!"});
    // A file of the new directory loads from there.
    messages.clear();
    pick("other.hex");
    enterIn("Text3");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(state.LoadFilePath, (temp.path() / "sub" / "other.hex").string());
    // The directory is the last value written, and it is the one the file came from, not the one
    // the dialog opened on.
    EXPECT_EQ(settings.writes.back(), "FilePath/LoadDir=" + (temp.path() / "sub").string());
}

TEST_F(FileLoad, ADriveThatIsNotReadyKeepsTheDirectoryAndTheName) {
    // Drives made of test directories: the one holding the files, and one
    // whose medium is missing.
    struct Volumes : ui::VolumeSource {
        // The order gives the indexes in the drive box: 0 is the ready one, 1 the missing one.
        QStringList roots() const override { return {ready, missing}; }
        bool isReady(const QString& root) const override { return root == ready; }
        QString currentDirectory() const override { return ready; }
        QString ready, missing;
    } volumes;
    volumes.ready = Q(temp.path());
    volumes.missing = Q(temp.path() / "cdrom");
    // Has to be in effect before open(), because the dialog builds its drive box and picks its
    // first directory while it is being made.
    ui::ScopedVolumeSource scoped(volumes);
    open();
    pick("prog.hex");
    auto* drive = in<QComboBox>("Drive1");
    drive->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it itself.
    emit drive->activated(1);
    EXPECT_EQ(messages.texts(), QStringList{"Device unavailable"});
    // The box stays on the drive that was chosen, while directory and file name still belong to
    // the old one. The load below then works without a new pick.
    EXPECT_EQ(drive->currentText(), volumes.missing);
    EXPECT_EQ(field("Text1")->text(), "prog.hex");
    messages.clear();
    enterIn("Text3");
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
}

TEST_F(FileLoad, EscapeCancelAndTheCloseBoxCloseWithoutLoading) {
    // Three ways to leave, each on a new dialog with a file picked and an address changed, so that
    // a load or a stored value would show.
    for (const char* how : {"escape", "cancel", "close"}) {
        openOn(temp.path());
        pick("prog.hex");
        retype("Text4", "1000");
        if (std::strcmp(how, "escape") == 0) {
            QTest::keyClick(field("Text4"), Qt::Key_Escape);
        } else if (std::strcmp(how, "cancel") == 0) {
            QTest::mouseClick(button("Command2"), Qt::LeftButton);
        } else {
            dialog->close();
        }
        EXPECT_FALSE(dialog->isVisible()) << how;
        // The close box must count as a cancel too, with the same result as the button and the
        // Escape key.
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << how;
        EXPECT_EQ(byteAt(0x2000), 0xFF) << how;
        EXPECT_TRUE(settings.writes.empty()) << how;
        // Seven lines in each round also mean that the round before did not reset the dump of the
        // shared main window.
        EXPECT_EQ(dumpLines().size(), 7) << how;
    }
    EXPECT_TRUE(messages.entries.empty());
}

// A real file, found the way a user finds it: the drive, then one directory
// after the other from its root, a click on the file, a window and an offset.
TEST_F(FileLoad, LoadsACorpusFileIntoAWindowWithAnOffset) {
    const fs::path shared = test::SharedDir();
    if (shared.empty()) {
        GTEST_SKIP() << "../shared/corpus is not there";
    }
    // Symbolic links are resolved first, so that each part of the path is a real directory which
    // the walk through the tree can find by name.
    const fs::path corpus = fs::canonical(shared / "corpus");
    const QString root = QStorageInfo(Q(corpus)).rootPath();
    open();
    auto* drive = in<QComboBox>("Drive1");
    auto* dir = in<ui::DirectoryList>("Dir1");
    const int driveIndex = drive->findText(root);
    ASSERT_GE(driveIndex, 0);
    drive->setCurrentIndex(driveIndex);
    emit drive->activated(driveIndex);
    // Up to the drive's root, then down.
    dir->setCurrentItem(dir->topLevelItem(0));
    QTest::keyClick(dir, Qt::Key_Return);
    // Taken relative to the root just opened, the path splits into the directory names to enter
    // one after the other.
    const QString below = QDir(root).relativeFilePath(Q(corpus));
    for (const QString& part : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem* entry = nullptr;
        QTreeWidgetItem* current = dir->currentItem();
        // The current item's children are the directories below it. Return on the previous item
        // has opened it, so the next name is looked for one level down.
        for (int i = 0; i < current->childCount(); ++i) {
            if (current->child(i)->text(0) == part) {
                entry = current->child(i);
            }
        }
        // Stops at the first name that is missing and prints it; going on would enter a null item.
        ASSERT_NE(entry, nullptr) << part.toStdString();
        dir->setCurrentItem(entry);
        QTest::keyClick(dir, Qt::Key_Return);
    }
    pick("optiboot_atmega328.hex");
    retype("Text4", "7000");
    retype("Text3", "7fff");
    showOffset("-100");
    enterIn("Text2");
    ASSERT_EQ(messages.texts(), QStringList{"Load Complete!"});
    EXPECT_EQ(text("Text1"), "optiboot_atmega328.hex");

    // The same load straight through the loader is the reference.
    SharedState reference;
    // Same range as the main window's image, so the two can be compared from the first byte to the
    // last.
    ASSERT_TRUE(CreateImage(reference.Buffer, 0, 0x7FFFF));
    // Path and offset reach the loader through the state, so both are set before the call; the
    // window is passed as numbers.
    reference.LoadFilePath = (corpus / "optiboot_atmega328.hex").string();
    reference.LoadOffset = -0x100;
    test::RecordingSink sink;
    LoadObjectFile(reference, sink, 0x7000, 0x7FFF, "optiboot_atmega328.hex");
    ASSERT_FALSE(reference.Failed());
    // Compares all 80000 hex bytes, not just the window, so a byte written anywhere else in the
    // image would be found as well.
    EXPECT_EQ(std::memcmp(state.Buffer.Bytes.data(), reference.Buffer.Bytes.data(), 0x80000), 0);

    // And the dump shows the file's first record, 100 lower.
    type("txteditaddr", "7d00");
    click("cmdedit");
    ASSERT_FALSE(dumpLines().isEmpty());
    // The record's own address is 7E00, and 7E00 - 100 = 7D00. A full dump line holds sixteen
    // bytes, written as thirty-two digits.
    EXPECT_EQ(dumpLines().front(), "00007D00  01C0DAC0112484B7882361F0982F9A70");
}

} // namespace
} // namespace quillon::uitest
