/*
 * Drives the File Save dialog with simulated keys and mouse clicks, and checks what it shows,
 * which files it writes, which settings it stores and which messages it raises. Every test works
 * in its own temporary directory, where two folders serve as drives A and B. Settings the dialog
 * should read are written before open(), which starts the main window if there is none yet and
 * then shows the dialog. Three parameterised fixtures build on the common one, for the enabling
 * rules, the opening location and the saving. The saving rows go full circle: fill the image, save
 * it, check the files, load object files back, and reopen the dialog on the stored values.
 */
#include "ui/dialogs/FrmSave.h"

#include "save/Writers.h"
#include "support/BusyProbe.h"
#include "support/FakeVolumes.h"
#include "support/RecordingSink.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/DriveDirFileSelector.h"
#include "ui/widgets/ModalDialog.h"
#include "ui/widgets/VolumeSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace quillon::uitest {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// The image bytes first..last, to compare with a readable failure.
std::string Span(const SharedState& s, std::int64_t first, std::int64_t last) {
    // Both ends are included, hence the + 1: 0x100..0x2FF gives 512 bytes. A span that starts at 0
    // has string positions equal to image addresses, which the load-back check relies on when it
    // cuts out a part with substr.
    return std::string(reinterpret_cast<const char*>(s.Buffer.At(first)),
                       static_cast<std::size_t>(last - first + 1));
}

// The dialog opens on drive A in A/jobs, which holds old.hex; drive B holds
// the directory sub.
class FileSave : public ::testing::Test, public MainWindowFixture {
  protected:
    // Runs before the test body, so the folders, old.hex and the volumes are in place when open()
    // builds the dialog. Settings are cleared first, so whatever a test stores itself is all the
    // dialog finds.
    void SetUp() override {
        ClearStoredSettings();
        fs::create_directories(temp.path() / "a" / "jobs");
        fs::create_directories(temp.path() / "b" / "sub");
        temp.write("a/jobs/old.hex", ":00000001FF\r\n");
        driveA = Q(temp.path() / "a");
        driveB = Q(temp.path() / "b");
        work = Q(temp.path() / "a" / "jobs");
        volumes.rootList = {driveA, driveB};
        // With nothing stored, this current directory is what makes the dialog open in A/jobs
        // instead of at the root of drive A.
        volumes.current = work;
    }

    // Can be called again within a test to model the next opening. The new dialog is built before
    // the assignment destroys the previous one, and widget pointers taken from the old dialog are
    // dangling afterwards.
    void open() {
        // A test that has to touch the image or its range first starts the window itself; this
        // check then keeps that window and its state.
        if (!window) {
            start();
        }
        dialog = std::make_unique<ui::FrmSave>(context(), window.get());
        dialog->show();
        // An ASSERT leaves only this helper, not the calling test, and it needs a function
        // returning void. The same holds for pick() and clickFile().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Looks widgets up by object name in the current dialog, so the names in the tests must match
    // those the dialog sets. Nothing is cached, which keeps the lookups valid after a second
    // open().
    template <typename T> T* in(const char* name) { return Find<T>(dialog.get(), name); }
    QLineEdit* field(const char* name) { return in<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return in<QComboBox>(name); }
    // Finds the caption through the label's buddy, not its position, so it also checks that the
    // label is tied to its control. A control without such a label yields a visible placeholder
    // that no expected caption equals.
    QString labelOf(QWidget* control) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                return label->text();
            }
        }
        return QStringLiteral("<none>");
    }

    // Picks an item the way a user does: opens the list and clicks the item.
    void pick(const char* comboName, const QString& item) {
        QComboBox* box = combo(comboName);
        // The search is exact and case-sensitive, so "bin" is not found where the list holds
        // "BIN". Texts outside the list have to go through typeChoice().
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The popup is a window of its own; the item's rectangle is only worth clicking once that
        // window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect rect = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Waits up to two seconds for the list to close, so the next step does not click into a
        // popup that is still open.
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
    }

    // Types text into a combo box and leaves it with Tab.
    void typeChoice(const char* comboName, const QString& text) {
        QComboBox* box = combo(comboName);
        box->setFocus();
        // Selecting the old text makes the first key replace it; otherwise the typed text would be
        // added to the current choice.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        // Tab moves the focus away, which ends the edit; the rows with typed text expect the
        // enabling rules to have run after it.
        QTest::keyClick(box, Qt::Key_Tab);
    }

    QStringList fileNames() {
        QStringList names;
        auto* list = in<QListWidget>("File2");
        for (int i = 0; i < list->count(); ++i) {
            names << list->item(i)->text();
        }
        return names;
    }
    // Reads the full path from the item's data, as the visible text need not hold it. With no
    // current item it returns an empty string, which fails a comparison with a path and does not
    // crash.
    QString shownDirectory() {
        QTreeWidgetItem* item = in<ui::DirectoryList>("Dir2")->currentItem();
        return item != nullptr ? item->data(0, ui::DirectoryList::kPathRole).toString() : QString();
    }
    void clickFile(const QString& name) {
        auto* list = in<QListWidget>("File2");
        const auto found = list->findItems(name, Qt::MatchExactly);
        // Exactly one match is required, because front() on an empty result would be undefined and
        // two matches would make the click ambiguous.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The click goes to the viewport because item rectangles are given in its coordinates, not
        // in those of the list widget with its frame.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
    }
    // Empties the field and then sends keys, so the text passes the field's input filters as a
    // user's would. Setting the text directly would skip the key handling that
    // TypedKeysPassTheHexFilters checks.
    void typeInto(const char* name, const QString& keys) {
        field(name)->clear();
        QTest::keyClicks(field(name), keys);
    }

    // The order of these members matters, as they are destroyed from last to first: the dialog
    // goes before the volume source, that before the volumes it was built on, and the temporary
    // directory goes last. The main window belongs to a base class and so outlives the dialog.
    test::TempDir temp;
    FakeVolumes volumes;
    ui::ScopedVolumeSource volumeSource{volumes};
    QString driveA;
    QString driveB;
    QString work;
    std::unique_ptr<ui::FrmSave> dialog;
};

// --- Opening ------------------------------------------------------------------

TEST_F(FileSave, OpensFromAnEmptyStoreWithTheImageRangeAndDefaults) {
    // The range must be set before open(), since the address fields are expected to show it when
    // no range is stored.
    startWithRange("00010000", "0001FFFF");
    open();
    EXPECT_EQ(dialog->objectName(), "frmsave");
    EXPECT_EQ(dialog->windowTitle(), "File Save");
    EXPECT_EQ(in<QGroupBox>("Frame1")->title(), "File Name");
    EXPECT_EQ(in<QGroupBox>("Frame2")->title(), "File Format");

    struct Shown {
        const char* name;
        const char* label;
        const char* text;
    };
    for (const Shown& s :
         {Shown{"Text5", "FileName", ""}, Shown{"Text7", "FirstAddress", "00010000"},
          Shown{"Text6", "LastAddress", "0001FFFF"}, Shown{"Text4", "RecordLength", "10"}}) {
        // Adds the control's name to any failure below, which would otherwise not tell which row
        // of the table it came from.
        SCOPED_TRACE(s.name);
        EXPECT_EQ(labelOf(field(s.name)), s.label);
        EXPECT_EQ(field(s.name)->text(), s.text);
    }
    // The three hexadecimal fields need a font of fixed width. QFontInfo reports the font really
    // in use, whereas the field's own font only holds what was asked for.
    for (const char* name : {"Text7", "Text6", "Text4"}) {
        EXPECT_TRUE(QFontInfo(field(name)->font()).fixedPitch()) << name;
    }

    struct Choice {
        const char* name;
        const char* label;
        QStringList items;
        const char* text;
        const char* frame;
    };
    for (const Choice& c :
         {Choice{"Combo1",
                 "FileType",
                 {"Object File Only", "YSM File Only", "Object and YSM File"},
                 "Object File Only",
                 "Frame1"},
          Choice{"Combo2", "Object FileFormat", {"BIN", "HEX", "S"}, "BIN", "Frame2"},
          Choice{"Combo3",
                 "YSM File Format",
                 {"8-8SUM", "8-16SUM", "16-16SUM"},
                 "8-8SUM",
                 "Frame2"}}) {
        SCOPED_TRACE(c.name);
        QComboBox* box = combo(c.name);
        EXPECT_EQ(labelOf(box), c.label);
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        // Compares the whole list, so a changed order or an extra item fails as well as a missing
        // one.
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->currentText(), c.text);
        EXPECT_TRUE(in<QGroupBox>(c.frame)->isAncestorOf(box));
    }
    for (const char* name : {"Text7", "Text6", "Text4"}) {
        EXPECT_TRUE(in<QGroupBox>("Frame2")->isAncestorOf(field(name))) << name;
    }

    EXPECT_EQ(combo("Drive2")->currentText(), driveA);
    // Nothing is stored here, so the location comes from the current directory of the fake volumes
    // set in SetUp().
    EXPECT_EQ(shownDirectory(), work);
    EXPECT_EQ(fileNames(), QStringList{"old.hex"});
    for (const char* name : {"Drive2", "Dir2", "File2", "Text5", "Combo1"}) {
        EXPECT_TRUE(in<QGroupBox>("Frame1")->isAncestorOf(in<QWidget>(name))) << name;
    }

    auto* save = in<QPushButton>("Command5");
    auto* cancel = in<QPushButton>("Command2");
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(save->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    // A smaller top coordinate means higher up: Save sits above Cancel.
    EXPECT_LT(save->geometry().top(), cancel->geometry().top());

    // Opening disables nothing, even though BIN is the shown format and picking BIN later turns
    // the record length off. The enabling rules run on a choice, not at opening.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // Merely opening the dialog must not store its defaults.
    EXPECT_TRUE(settings.writes.empty());
}

// Letters beyond F, spaces and dashes are dropped, and the length is capped. The keys hold ten
// digits, 1 to 9 and 0, of which the address fields keep the first eight. The record length keeps
// two and raises them to capitals, so "abc" ends as "AB". The file name takes its keys unchanged.
TEST_F(FileSave, TypedKeysPassTheHexFilters) {
    open();
    for (const char* name : {"Text7", "Text6"}) {
        field(name)->clear();
        QTest::keyClicks(field(name), "1g2h 3-4567890");
        EXPECT_EQ(field(name)->text(), "12345678") << name;
    }
    field("Text4")->clear();
    QTest::keyClicks(field("Text4"), "abc");
    EXPECT_EQ(field("Text4")->text(), "AB");
    QTest::keyClicks(field("Text5"), "a.b-c d");
    EXPECT_EQ(field("Text5")->text(), "a.b-c d");
}

// Stored texts bypass the filters that typed keys meet: "7fff" keeps its small letters,
// "123456789" its nine digits and "100" its three. Format texts missing from the lists are shown
// too, so the combo boxes must accept free text.
TEST_F(FileSave, OpensWithStoredTextsExactlyAsStoredAndEverythingEnabled) {
    settings.Write(keys::SaveFirst, "7fff");
    settings.Write(keys::SaveLast, "123456789");
    settings.Write(keys::RecordLength, "100");
    // Texts the rules would act on if they ran at opening.
    settings.Write(keys::FileType, "ysm file only");
    settings.Write(keys::ObjectFileFormat, "bin");
    settings.Write(keys::YSMFileFormat, "9-9SUM");
    open();
    EXPECT_EQ(field("Text7")->text(), "7fff");
    EXPECT_EQ(field("Text6")->text(), "123456789");
    EXPECT_EQ(field("Text4")->text(), "100");
    EXPECT_EQ(combo("Combo1")->currentText(), "ysm file only");
    EXPECT_EQ(combo("Combo2")->currentText(), "bin");
    EXPECT_EQ(combo("Combo3")->currentText(), "9-9SUM");
    for (const char* name : {"Combo2", "Combo3", "Text4"}) {
        EXPECT_TRUE(in<QWidget>(name)->isEnabled()) << name;
    }
}

// --- Enabling rules -------------------------------------------------------------

struct RuleCase {
    const char* name;
    const char* combo;
    const char* text;
    // Picking needs an entry of the list, so rows with other spelling or unknown words set this.
    bool typed; // typed and left with Tab, else picked from the list
    // The last three fields give the expected enabled state of Combo2, Combo3 and Text4 after the
    // choice.
    bool combo2;
    bool combo3;
    bool text4;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in failure messages;
// without it, it would fall back to a dump of the struct's bytes. It has to stay in the namespace
// of RuleCase.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface only adds the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one FileSave already has.
class FileSaveRule : public FileSave, public ::testing::WithParamInterface<RuleCase> {};

// Makes one choice on a fresh dialog and checks the controls governed by both rules. Rows such as
// "bin" and "object_only" pick the text that is already shown and still expect the rule to run, so
// a reaction to changed texts alone would fail them. Matching ignores case, as "bin" typed shows,
// and an unknown type such as "ysm" leaves everything enabled.
TEST_P(FileSaveRule, EnablesByTheChosenText) {
    const RuleCase& c = GetParam();
    open();
    if (c.typed) {
        typeChoice(c.combo, QString::fromLatin1(c.text));
    } else {
        pick(c.combo, QString::fromLatin1(c.text));
    }
    // A typed text stays as typed; the save's checks judge it.
    EXPECT_EQ(combo(c.combo)->currentText(), c.text);
    EXPECT_EQ(combo("Combo2")->isEnabled(), c.combo2);
    EXPECT_EQ(combo("Combo3")->isEnabled(), c.combo3);
    EXPECT_EQ(field("Text4")->isEnabled(), c.text4);
    EXPECT_TRUE(combo("Combo1")->isEnabled());
}

// Each rule leaves the other's controls as the opening left them (enabled).
INSTANTIATE_TEST_SUITE_P(
    Rows, FileSaveRule,
    ::testing::Values(
        RuleCase{"object_only", "Combo1", "Object File Only", false, true, false, true},
        RuleCase{"ysm_only", "Combo1", "YSM File Only", false, false, true, true},
        RuleCase{"object_and_ysm", "Combo1", "Object and YSM File", false, true, true, true},
        RuleCase{"ysm_only_typed_lower", "Combo1", "ysm file only", true, false, true, true},
        RuleCase{"unknown_type_typed", "Combo1", "ysm", true, true, true, true},
        RuleCase{"bin", "Combo2", "BIN", false, true, true, false},
        RuleCase{"hex", "Combo2", "HEX", false, true, true, true},
        RuleCase{"s", "Combo2", "S", false, true, true, true},
        RuleCase{"bin_typed_lower", "Combo2", "bin", true, true, true, false}),
    test::RowName{});

// Shows that a rule can be undone by a later pick and that disabling leaves the contents alone:
// the record length "20" survives the change to BIN and is there again for S.
TEST_F(FileSave, RulesFollowEachPickAndKeepDisabledTexts) {
    open();
    pick("Combo1", "YSM File Only");
    pick("Combo1", "Object File Only");
    EXPECT_TRUE(combo("Combo2")->isEnabled());
    EXPECT_FALSE(combo("Combo3")->isEnabled());

    pick("Combo2", "HEX");
    field("Text4")->clear();
    QTest::keyClicks(field("Text4"), "20");
    pick("Combo2", "BIN");
    EXPECT_FALSE(field("Text4")->isEnabled());
    EXPECT_EQ(field("Text4")->text(), "20");
    pick("Combo2", "S");
    EXPECT_TRUE(field("Text4")->isEnabled());
}

// --- Drive, directory and file -------------------------------------------------

struct LocationCase {
    const char* name;
    // The letter is only a key: the test turns A or B into the temporary folder a or b before
    // storing it.
    const char* drive;     // "A", "B" or "" for none stored
    const char* directory; // below the test directory, or "" for none stored
    // When false, drive B is reported as not ready before the dialog opens.
    bool driveBReady;
    const char* shownDrive;
    // Like shownDrive, a path below the test directory, since the real one differs from run to
    // run.
    const char* shownDirectory;
    const char* message; // "" for none
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSaveLocation : public FileSave, public ::testing::WithParamInterface<LocationCase> {};

// A stored directory counts only together with a stored drive: b/sub alone still opens A/jobs. If
// the directory no longer exists, the drive's root is shown. For a drive that is not ready, the
// drive box keeps naming it while the directory list stays at A/jobs and a message appears.
TEST_P(FileSaveLocation, OpensOnTheStoredDriveAndDirectory) {
    const LocationCase& c = GetParam();
    const auto under = [&](const char* relative) { return Q(temp.path() / relative); };
    // An empty string means the key is not written at all, which is a different case from storing
    // an empty value.
    if (*c.drive != '\0') {
        settings.Write(keys::SaveDrive,
                       Q(temp.path() / (*c.drive == 'A' ? "a" : "b")).toStdString());
    }
    if (*c.directory != '\0') {
        settings.Write(keys::SaveDir, under(c.directory).toStdString());
    }
    if (!c.driveBReady) {
        volumes.notReady << driveB;
    }
    open();
    EXPECT_EQ(combo("Drive2")->currentText(), under(c.shownDrive));
    EXPECT_EQ(shownDirectory(), under(c.shownDirectory));
    // An empty message in the row demands that no message came, so an unexpected one fails too.
    EXPECT_EQ(messages.texts(), *c.message == '\0' ? QStringList() : QStringList{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileSaveLocation,
    ::testing::Values(LocationCase{"drive_and_directory", "B", "b/sub", true, "b", "b/sub", ""},
                      // A drive opens on its root unless the current directory is on it.
                      LocationCase{"drive_only", "B", "", true, "b", "b", ""},
                      LocationCase{"directory_without_drive", "", "b/sub", true, "a", "a/jobs", ""},
                      LocationCase{"directory_gone", "B", "b/gone", true, "b", "b", ""},
                      LocationCase{"drive_not_ready", "B", "b/sub", false, "b", "a/jobs",
                                   "Device unavailable"}),
    test::RowName{});

// The name is replaced, not extended, whether it was typed before or came from an earlier click.
TEST_F(FileSave, ClickedFileNameReplacesTheTypedName) {
    temp.write("a/jobs/prog.s19", "S9030000FC\r\n");
    open();
    QTest::keyClicks(field("Text5"), "typed");
    clickFile("prog.s19");
    EXPECT_EQ(field("Text5")->text(), "prog.s19");
    clickFile("old.hex");
    EXPECT_EQ(field("Text5")->text(), "old.hex");
}

// --- Saving ------------------------------------------------------------------

struct SaveCase {
    const char* name;
    const char* type;
    const char* format;
    // Must be the dialog's default when the type disables the list, as in the "bin" row: the test
    // cannot pick it then, yet still expects this text among the stored settings.
    const char* method;
    const char* recordLength; // typed when the format is not BIN
    QStringList written;      // the files the save adds, the object file first
    const char* message;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSaveWrites : public FileSave, public ::testing::WithParamInterface<SaveCase> {
  protected:
    // Loads name from A/jobs into the window first..0007FFFF through the File
    // Load dialog, opened by its button as the user would.
    void loadBack(const QString& name, const QString& first) {
        // Drops the save's completion message, so that the check at the end sees only what loading
        // reports.
        messages.clear();
        // Has to be in place before the click below, as this function operates the dialog which
        // that click opens. It returns a value, so only EXPECT checks can be used inside; an
        // ASSERT needs a void function.
        ui::ScopedModalRunner runner([&](QDialog& load) {
            load.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&load));
            auto* files = Find<QListWidget>(&load, "File1");
            const auto found = files->findItems(name, Qt::MatchExactly);
            // If the file is missing from the list, the click is skipped without a crash, and the
            // check for "Load Complete!" reports the failure.
            if (found.size() == 1) {
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                                  files->visualItemRect(found.front()).center());
            }
            auto* windowFirst = Find<QLineEdit>(&load, "Text4");
            windowFirst->clear();
            QTest::keyClicks(windowFirst, first);
            QTest::mouseClick(Find<QPushButton>(&load, "Command1"), Qt::LeftButton);
            return load.result();
        });
        click("cmdload");
        EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"}) << name.toStdString();
    }
};

// Takes one row through typing, saving, the files on disk, the stored settings, loading back and
// the next opening. Lists that the chosen type or format disables are left as they are, but their
// texts are still expected to be stored.
TEST_P(FileSaveWrites, SavesTheRangeThatLoadsBackAndOpensOnItNextTime) {
    const SaveCase& c = GetParam();
    start();
    for (std::int64_t a = 0x100; a <= 0x2FF; ++a) {
        // The factor 7 is odd, so the cast to eight bits gives 256 different values before
        // repeating: 0x100 holds 3, 0x101 holds 10, and 0x200 holds 3 again. A shifted or swapped
        // byte therefore shows up within a block.
        state.Buffer.Bytes[a] = static_cast<std::uint8_t>(a * 7 + 3);
    }
    open();
    // The format first: "YSM File Only" disables its list.
    pick("Combo2", c.format);
    pick("Combo1", c.type);
    if (combo("Combo3")->isEnabled()) {
        pick("Combo3", c.method);
    }
    typeInto("Text7", "100");
    typeInto("Text6", "2ff");
    if (field("Text4")->isEnabled()) {
        typeInto("Text4", c.recordLength);
    }
    QTest::keyClicks(field("Text5"), "image");
    // Return triggers the default button, so this also proves that saving works from the file name
    // field without a click.
    QTest::keyClick(field("Text5"), Qt::Key_Return);

    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The typed "image" is replaced by the name with its extension. When two files are written,
    // the object file's name is the one shown.
    EXPECT_EQ(field("Text5")->text(), c.written.front());
    QStringList expected = c.written + QStringList{"old.hex"};
    // Brings the names into the order of the directory listing, which ignores case as well. The
    // same list is compared with the dialog's file list after reopening.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(QDir(work).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), expected);
    const QString recordLength = field("Text4")->text();
    // Checks order as well as content, and that nothing else was stored. The addresses are stored
    // completed to eight capital digits: "100" becomes 00000100 and "2ff" becomes 000002FF.
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"Address/SaveFirst=00000100", "Address/SaveLast=000002FF",
                                        "Address/RecordLength=" + recordLength.toStdString(),
                                        std::string("Format/FileType=") + c.type,
                                        std::string("Format/ObjectFileFormat=") + c.format,
                                        std::string("Format/YSMFileFormat=") + c.method,
                                        "FilePath/SaveDrive=" + driveA.toStdString(),
                                        "FilePath/SaveDir=" + work.toStdString()}));

    // Each object file loads back into the cleared image as the bytes saved;
    // a binary file holds no address and goes back at the range's start.
    const std::string saved = Span(state, 0, state.Buffer.Last);
    for (const QString& name : c.written) {
        const QString path = work + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1String(".YSM"))) {
            // The method and the range reached the SUM writer.
            test::TempDir other;
            test::RecordingSink sink;
            // Writes the expected file from the current image. In the rows with two files the
            // object file comes first, so the image has by then been cleared and loaded back, and
            // a faulty reload can make this comparison fail too. The method must be one the parser
            // knows, because its result is dereferenced directly.
            WriteSumFile(state, sink, other.file("x.YSM"), *ParseSumMethod(c.method));
            EXPECT_EQ(test::ReadFileBytes(path.toStdString()),
                      test::ReadFileBytes(other.file("x.YSM")));
            continue;
        }
        // Without clearing, the old bytes would still be there and a load that did nothing would
        // pass.
        window->clearBuffer();
        const bool binary = QString::fromLatin1(c.format) == QLatin1String("BIN");
        // HEX and S files carry their own addresses, so their window starts at 0 and the data must
        // land at 0x100 by itself. The binary file needs 100 typed in.
        loadBack(name, binary ? QStringLiteral("100") : QStringLiteral("0"));
        const std::string loaded = Span(state, 0, state.Buffer.Last);
        // Compares 0xF0..0x30F first, the saved range with 16 bytes on either side, so a failure
        // prints a short text. The next check covers the whole image but only reports true or
        // false, which avoids printing all of it.
        EXPECT_EQ(loaded.substr(0xF0, 0x220), saved.substr(0xF0, 0x220)) << name.toStdString();
        EXPECT_TRUE(loaded == saved) << name.toStdString();
    }

    // The next opening starts from what this save stored, with no file name.
    open();
    EXPECT_EQ(field("Text7")->text(), "00000100");
    EXPECT_EQ(field("Text6")->text(), "000002FF");
    EXPECT_EQ(field("Text4")->text(), recordLength);
    EXPECT_EQ(combo("Combo1")->currentText(), c.type);
    EXPECT_EQ(combo("Combo2")->currentText(), c.format);
    EXPECT_EQ(combo("Combo3")->currentText(), c.method);
    EXPECT_EQ(combo("Drive2")->currentText(), driveA);
    EXPECT_EQ(shownDirectory(), work);
    EXPECT_EQ(field("Text5")->text(), "");
    EXPECT_EQ(fileNames(), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileSaveWrites,
                         ::testing::Values(SaveCase{"bin",
                                                    "Object File Only",
                                                    "BIN",
                                                    "8-8SUM",
                                                    "",
                                                    {"image.BIN"},
                                                    "BIN File Save Complete!"},
                                           SaveCase{"hex_and_ysm",
                                                    "Object and YSM File",
                                                    "HEX",
                                                    "8-16SUM",
                                                    "20",
                                                    {"image.HEX", "image.YSM"},
                                                    "HEX and YSM File Save Complete!"},
                                           SaveCase{"s_and_ysm",
                                                    "Object and YSM File",
                                                    "S",
                                                    "16-16SUM",
                                                    "1c",
                                                    {"image.S", "image.YSM"},
                                                    "S and YSM File Save Complete!"},
                                           SaveCase{"ysm_only",
                                                    "YSM File Only",
                                                    "HEX",
                                                    "16-16SUM",
                                                    "10",
                                                    {"image.YSM"},
                                                    "YSM File Save Complete!"}),
                         test::RowName{});

// Answers No and then Yes to the same question. No must leave the file, the settings and the open
// dialog as they were and release the buttons; Yes needs no retyping and completes the save.
TEST_F(FileSave, AsksBeforeReplacingAFileWithTheButtonsHeld) {
    const std::string old = temp.write("a/jobs/abc.HEX", "old\r\n");
    start();
    open();
    pick("Combo2", "HEX");
    typeInto("Text6", "F");
    QTest::keyClicks(field("Text5"), "abc");
    auto* save = in<QPushButton>("Command5");
    auto* cancel = in<QPushButton>("Command2");
    // Created before the first click, so it sees the buttons change from the start of the save.
    BusyProbe probe{save, cancel};
    QStringList seen; // each box with the buttons and the pointer as it came
    // Records the state at the moment each box appears, as it could no longer be seen after the
    // click returns. It refers to local variables, so it is only valid while this test body runs.
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        seen << QStringLiteral("%1 [%2 %3%4]")
                    .arg(e.text, e.title)
                    .arg(save->isEnabled() || cancel->isEnabled() ? "buttons" : "held")
                    .arg(e.pointerBusy ? " busy" : "");
    };

    // The answer must be queued before the click, because the question comes up while the click is
    // being handled.
    messages.queueAnswer(ui::Answer::No);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(seen, QStringList{"Over Write? [Save held]"});
    EXPECT_EQ(messages.entries.back().icon, ui::QuestionIcon::Exclamation);
    EXPECT_EQ(test::ReadFileBytes(old), "old\r\n");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(settings.writes.empty());
    // Both buttons go off under the busy pointer and come back without it. The question itself
    // appears in between with the normal pointer, while the buttons are still held.
    EXPECT_EQ(probe.changes, QStringList({"Command5 off busy", "Command2 off busy", "Command5 on",
                                          "Command2 on"}));
    // Qt stacks override cursors, so a null result means that each one set was also taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Yes: the hourglass is back for the writing and its completion message.
    messages.queueAnswer(ui::Answer::Yes);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(seen, QStringList({"Over Write? [Save held]", "Over Write? [Save held]",
                                 "HEX File Save Complete! [Norvik held busy]"}));
    // These 11 characters are the start of a data record in Intel HEX: a colon, count 10 (16
    // bytes), address 0000, type 00 and the first data byte, FF. They prove that the old text was
    // replaced.
    EXPECT_EQ(test::ReadFileBytes(old).substr(0, 11), ":10000000FF");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Before the writer runs, the user sees the disabled buttons, the completed
// addresses and the derived name (abc becomes abc.S).
TEST_F(FileSave, ShowsTheBusyStateAndTheWrittenBackTextsBeforeWriting) {
    start();
    open();
    pick("Combo2", "S");
    typeInto("Text7", "1");
    typeInto("Text6", "F");
    QTest::keyClicks(field("Text5"), "abc");
    // Built after the typing, so what it collects comes from the save and not from entering the
    // texts.
    BusyProbe probe{in<QPushButton>("Command5"), in<QPushButton>("Command2"), field("Text7"),
                    field("Text6"), field("Text5")};
    QTest::mouseClick(in<QPushButton>("Command5"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"S File Save Complete!"});
    // Looks at what was painted while busy, not at the final state. Values that are set but not
    // repainted before the writing starts would be missing here.
    EXPECT_TRUE(probe.busyPaints.contains("Command5 off"));
    EXPECT_TRUE(probe.busyPaints.contains("Command2 off"));
    EXPECT_TRUE(probe.busyPaints.contains("Text7 '00000001'")) << probe.busyPaints.join(", ");
    EXPECT_TRUE(probe.busyPaints.contains("Text6 '0000000F'")) << probe.busyPaints.join(", ");
    EXPECT_TRUE(probe.busyPaints.contains("Text5 'abc.S'")) << probe.busyPaints.join(", ");
}

TEST_F(FileSave, FileListShowsFortyCharacterNamesWhole) {
    temp.write("a/jobs/" + kFortyCharacterName.toStdString(), "S9030000FC\r\n");
    open();
    // Guards the constant itself: with a shorter name the width check below would prove less than
    // the test's name says.
    EXPECT_EQ(kFortyCharacterName.size(), 40);
    EXPECT_LE(PixelsCutOff(in<QListWidget>("File2"), kFortyCharacterName), 0);
}

// A rejected record length keeps the dialog open with its buttons usable, writes no file and
// leaves no error flag behind. The file name is nevertheless completed to image.S, so the
// extension is added before the length is judged.
TEST_F(FileSave, CancelAfterAFailedSaveStoresNothing) {
    start();
    open();
    pick("Combo2", "S");
    typeInto("Text4", "FF"); // one byte more than an S2 record can count
    QTest::keyClicks(field("Text5"), "image");
    QTest::mouseClick(in<QPushButton>("Command5"), Qt::LeftButton);

    ASSERT_EQ(messages.entries.size(), 1U);
    EXPECT_EQ(messages.entries.front().kind, FakeUserMessages::Kind::Show);
    EXPECT_EQ(messages.entries.front().message.kind, MessageKind::RecordLengthError);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(in<QPushButton>("Command5")->isEnabled());
    EXPECT_TRUE(in<QPushButton>("Command2")->isEnabled());
    EXPECT_EQ(field("Text5")->text(), "image.S");
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    EXPECT_EQ(fileNames(), QStringList{"old.hex"});

    // Changes an address and the type after the failure, so there are edits that Escape has to
    // discard. Neither these nor the values of the failed save may reach the settings.
    typeInto("Text7", "1000");
    pick("Combo1", "Object and YSM File");
    QTest::keyClick(field("Text7"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{"old.hex"});
}

} // namespace
} // namespace quillon::uitest
