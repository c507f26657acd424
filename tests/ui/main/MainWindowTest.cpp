/*
 * Drives the main window through controls looked up by object name and checks what a user would
 * see together with the shared state and the stored settings behind it. A test first prepares
 * settings, then builds the window with start() or startWithRange(), then clicks, types or
 * triggers and compares the result. Messages and settings writes are recorded in lists, so order
 * and number count as well as content. Where a command opens a modal dialog, a ScopedModalRunner
 * must be alive before the command is triggered, because its callback receives the dialog.
 */
#include "support/ForkedChild.h"
#include "support/Sanitized.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/AppIdentity.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

namespace quillon::uitest {
namespace {

using ui::Answer;

// The settings are cleared before the test body runs, so a test that wants a stored range must
// write it in its body, before the window is started.
class MainWindowTest : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override { ClearStoredSettings(); }
};

// --- layout -----------------------------------------------------------------

TEST_F(MainWindowTest, ControlsCarryTheirNamesCaptionsAndInitialState) {
    start();
    EXPECT_EQ(window->objectName(), "frmsumtool");
    EXPECT_EQ(window->windowTitle(), "Quillon");

    // Pairs of object name and caption. The name finds the control and is also printed on failure,
    // since the captions alone would not tell which control was wrong.
    const std::pair<const char*, const char*> frames[] = {
        {"Frame1", "File Operation"},
        {"Frame4", "Buffer Area (Func D6)"},
        {"Frame2", "Buffer Operation"},
        {"Frame3", "Buffer Dump"},
    };
    for (const auto& [name, caption] : frames) {
        EXPECT_EQ(child<QGroupBox>(name)->title(), caption) << name;
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdload", "File Load"},      {"cmdsave", "File Save"},    {"cmdbufclear", "Buffer Clear"},
        {"cmdblstore", "Block Store"}, {"cmdbufsum", "Buffer SUM"}, {"cmdedit", "Dump"},
        {"cmdeditplus", "+"},          {"cmdeditminus", "-"},
    };
    for (const auto& [name, caption] : buttons) {
        EXPECT_EQ(child<QPushButton>(name)->text(), caption) << name;
    }
    // The two spaces in "First  Address" and "Last  Address" belong to the captions. The
    // comparison is exact, so closing them up makes the test fail.
    const std::pair<const char*, const char*> labels[] = {
        {"Label8", "Current File (Func F4)"},
        {"Label3", "First  Address"},
        {"Label4", "Last  Address"},
        {"Label1", "Address"},
    };
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(child<QLabel>(name)->text(), caption) << name;
    }
    for (const char* line : {"Line1", "Line2", "Line3", "Line4", "Line5"}) {
        EXPECT_NE(child<QFrame>(line), nullptr);
    }

    // The range and the file name are only displayed here. The dump address is the one line edit
    // of this group that must accept typing.
    for (const char* name : {"Text1", "txtbuffaddr", "txtbufladdr"}) {
        EXPECT_TRUE(child<QLineEdit>(name)->isReadOnly()) << name;
    }
    EXPECT_FALSE(child<QLineEdit>("txteditaddr")->isReadOnly());
    EXPECT_EQ(text("Text1"), "");
    EXPECT_EQ(child<QListWidget>("List1")->count(), 0);
    // Dump can be used from the start, but + and - step through a dump on show and there is none
    // yet. The Buffer Clear tests check the other half: on after a dump, off again after clearing.
    EXPECT_TRUE(child<QPushButton>("cmdedit")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());

    // Dump lines stay aligned only in a fixed-pitch font.
    for (const char* name : {"txtbuffaddr", "txtbufladdr", "txteditaddr", "List1"}) {
        // QFontInfo describes the font that was really matched, while QFont only repeats the
        // request. A fixed-pitch request answered with a proportional font would therefore be
        // caught here.
        EXPECT_TRUE(QFontInfo(child<QWidget>(name)->font()).fixedPitch()) << name;
    }
}

TEST_F(MainWindowTest, MenusHaveAccessKeysAndNoShortcuts) {
    start();
    const std::pair<const char*, const char*> menus[] = {{"mnufile", "File(&F)"},
                                                         {"mnusetup", "Set Up(&S)"},
                                                         {"mnutools", "Tools(&T)"},
                                                         {"mnuhelp", "Help(&H)"}};
    for (const auto& [name, title] : menus) {
        EXPECT_EQ(child<QMenu>(name)->title(), title) << name;
    }
    // Menu, item and caption. The item is looked up by its own name, so its place in the right
    // menu is checked separately through the menu's action list.
    const std::tuple<const char*, const char*, const char*> items[] = {
        {"mnufile", "mnuload", "Load"},           {"mnufile", "mnusave", "Save"},
        {"mnufile", "mnuexit", "Exit"},           {"mnusetup", "mnubufaddr", "Buffer Address"},
        {"mnutools", "mnuchecksum", "&Checksum"}, {"mnuhelp", "mnuversion", "&Version"},
    };
    for (const auto& [menu, name, caption] : items) {
        auto* action = child<QAction>(name);
        // Stops here because the next lines dereference the action.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), caption);
        EXPECT_TRUE(action->shortcut().isEmpty()) << name;
        EXPECT_TRUE(child<QMenu>(menu)->actions().contains(action)) << name;
    }
    // Every item of View, Tools and Help has an access key of its own there.
    for (const char* menu : {"mnuview", "mnutools", "mnuhelp"}) {
        // A fresh set for each menu: access keys must differ inside one menu, but two menus may
        // use the same letter.
        QSet<QChar> keys;
        for (QAction* action : child<QMenu>(menu)->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // The text needs an ampersand with a character after it, otherwise text.at(amp + 1)
            // would read past the end. "&Version" gives amp 0 and the key 'v'.
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text;
            // Access keys ignore case, so "&Save" and "&sum" in one menu would clash. Lower case
            // makes the set see that.
            const QChar key = text.at(amp + 1).toLower();
            EXPECT_FALSE(keys.contains(key)) << menu << ": " << text;
            keys.insert(key);
        }
    }
    // Tools stands right before Help, after Set Up and View.
    const QList<QAction*> bar = window->menuBar()->actions();
    // Gives a menu's position in the bar. If Tools is at 3, View must be at 2 and Help at 4, while
    // Set Up may stand anywhere before View.
    const auto at = [&](const char* name) { return bar.indexOf(child<QMenu>(name)->menuAction()); };
    EXPECT_EQ(at("mnutools") + 1, at("mnuhelp"));
    EXPECT_EQ(at("mnuview") + 1, at("mnutools"));
    EXPECT_LT(at("mnusetup"), at("mnuview"));
}

// --- start-up ---------------------------------------------------------------

struct StartCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* storedFirst; // nullptr: absent
    // Used only when storedFirst is not null; the two texts are written as a pair or not at all.
    const char* storedLast;
    const char* shownFirst;
    const char* shownLast;
    // Empty where a stored range was refused: the default range is then shown, but without a dump
    // address. With nothing stored, or two empty texts, the default's first address appears
    // instead.
    const char* dumpAddress;
    // The last address is not listed because it follows from these two. The default gives 0 +
    // 524288 - 1 = 0x7FFFF, and the empty image 0x10000 + 0 - 1 = 0xFFFF.
    std::int64_t first;
    std::int64_t size;
};

class StartUp : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ShowsTheStoredRangeOrFallsBackSilently) {
    const StartCase& c = GetParam();
    if (c.storedFirst != nullptr) {
        settings.Write(keys::BufFirst, c.storedFirst);
        settings.Write(keys::BufLast, c.storedLast);
        // Forgets the test's own two writes, so that the check at the end sees only what the
        // window wrote.
        settings.writes.clear();
    }
    // Raised beforehand so that kErrorNone afterwards proves start-up reset the flag, also when it
    // fell back to the default range.
    state.ErrorFlag = kErrorSet;
    start();
    EXPECT_EQ(text("txtbuffaddr"), c.shownFirst);
    EXPECT_EQ(text("txtbufladdr"), c.shownLast);
    EXPECT_EQ(text("txteditaddr"), c.dumpAddress);
    EXPECT_EQ(state.Buffer.First, c.first);
    EXPECT_EQ(state.Buffer.Size, c.size);
    EXPECT_EQ(state.Buffer.Last, c.first + c.size - 1);
    EXPECT_EQ(state.ErrorFlag, kErrorNone);
    // Samples the first, middle and last byte, for the default image 0, 262144 and 524287. With
    // size 0 the indexes are 0, 0 and -1, and the guard skips them all, so Bytes is not read for
    // an empty image.
    for (std::int64_t i : {std::int64_t{0}, c.size / 2, c.size - 1}) {
        if (i >= 0 && i < c.size) {
            EXPECT_EQ(state.Buffer.Bytes[i], 0xFF) << i;
        }
    }
    // The silent part: a refused range brings up no message, and the fallback is not written back
    // at start-up.
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(settings.writes.empty());
}

// The size is last - first + 1. stored_range gives 0x1FFFF - 0x10000 + 1 = 65536 and is taken.
// negative_size gives 0 - 0x1000 + 1 = -4095 and falls back, while empty_image gives exactly 0 and
// is still accepted, so the lower bound lies between those two.
INSTANTIATE_TEST_SUITE_P(
    Ranges, StartUp,
    ::testing::Values(
        StartCase{"empty_store", nullptr, nullptr, "00000000", "0007FFFF", "00000000", 0, 524288},
        StartCase{"empty_texts", "", "", "00000000", "0007FFFF", "00000000", 0, 524288},
        StartCase{"stored_range", "00010000", "0001FFFF", "00010000", "0001FFFF", "00010000",
                  0x10000, 65536},
        // Stored texts are converted as they are: 7FFFF means 7FFFFFFF, too large.
        StartCase{"short_text_overlaps", "0", "7FFFF", "00000000", "0007FFFF", "", 0, 524288},
        StartCase{"negative_size", "00001000", "00000000", "00000000", "0007FFFF", "", 0, 524288},
        StartCase{"above_limit", "00000000", "FFFFFFFF", "00000000", "0007FFFF", "", 0, 524288},
        // One below the first address: an empty image, shown as stored.
        StartCase{"empty_image", "00010000", "0000FFFF", "00010000", "0000FFFF", "00010000",
                  0x10000, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The window itself fills in 00010000 as dump address, but the last address is 0000FFFF, so even
// the first address lies outside. The click must give this one message.
TEST_F(MainWindowTest, EmptyImageRefusesEveryDumpAddress) {
    startWithRange("00010000", "0000FFFF");
    click("cmdedit");
    EXPECT_EQ(messages.texts(), QStringList{"Dump Address Error!"});
}

// Neither the stored range nor the default one can be had: the address space
// is held to what the process has plus 1 MiB, less than the 2 MiB mapping of
// the default image. "Out of Memory", and the program must end (the window
// says so) without storing a range. In a child, so the limit dies with it.
TEST_F(MainWindowTest, NoImageAtAllShowsOutOfMemoryAndEnds) {
    if (test::kSanitized) {
        GTEST_SKIP() << "the sanitizers' allocator cannot run under an address space limit";
    }
    // A range of negative size, 0 - 0x1000 + 1 = -4095, so start-up has to turn to the default
    // image, the one the limit leaves no room for.
    settings.Write(keys::BufFirst, "00001000");
    settings.Write(keys::BufLast, "00000000");
    settings.writes.clear();
    // The child hands its findings back as text, because a failed expectation inside a forked
    // process would not reach the parent's test result.
    const test::ChildReport child = test::RunInChild([&] {
        start(); // Qt makes its one-time allocations here, before the limit
        window.reset();
        // Drops anything the first start reported, so the text sent back covers only the start
        // under the limit.
        messages.entries.clear();
        const rlimit limit{test::AddressSpaceBytes() + (rlim_t{1} << 20), RLIM_INFINITY};
        // A refused limit comes back as text that fails the comparison below, rather than letting
        // the child go on with unlimited memory.
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            return std::string("cannot limit the address space");
        }
        start();
        return std::string(window->started() ? "started" : "not started") + " | " +
               messages.texts().join(",").toStdString() + " | stored " +
               std::to_string(settings.writes.size());
    });
    // The text means something only if the function returned, so the way the child ended is
    // checked first.
    ASSERT_EQ(child.end, test::ChildReport::End::Returned);
    EXPECT_EQ(child.text, "not started | Out of Memory | stored 0");
}

// A long current file name shows its start; the whole name is the tool tip.
TEST_F(MainWindowTest, CurrentFileShowsTheStartOfALongName) {
    start();
    const QString name = QStringLiteral("usbserial-atmega16u2-board-rev3-firmware.hex");
    window->setCurrentFile(name);
    auto* field = child<QLineEdit>("Text1");
    EXPECT_EQ(field->text(), name);
    // Setting a line edit's text leaves the cursor at the end, which scrolls a long name to its
    // tail. Position 0 is what keeps the start in view.
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(field->toolTip(), name);
    window->clearBuffer();
    EXPECT_EQ(field->toolTip(), "");
}

// --- shutdown ---------------------------------------------------------------

TEST_F(MainWindowTest, ClosingTheWindowStoresTheRangeOnce) {
    startWithRange("00010000", "0001FFFF");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->close());
    // The whole list is compared, so both the order, first address before last, and a repeated
    // save matter.
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"Address/BufFirst=00010000", "Address/BufLast=0001FFFF"}));
}

// Exit also closes the window, and closing alone stores the range, as the test above shows. Two
// entries, not four, prove that the two paths do not both save.
TEST_F(MainWindowTest, ExitStoresTheRangeOnceAndClosesTheWindow) {
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    child<QAction>("mnuexit")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"Address/BufFirst=00000000", "Address/BufLast=0007FFFF"}));
}

TEST_F(MainWindowTest, FallbackRangeIsWhatTheNextRunStarts) {
    startWithRange("00001000", "00000000");
    child<QAction>("mnuexit")->trigger();
    // A new state with the same settings object: the stored texts are all that links the second
    // run to the first.
    SharedState next;
    ui::FrmSumTool again(next, settings, messages);
    EXPECT_EQ(Find<QLineEdit>(&again, "txtbuffaddr")->text(), "00000000");
    EXPECT_EQ(Find<QLineEdit>(&again, "txtbufladdr")->text(), "0007FFFF");
    // The first run refused its range, which leaves this field empty. A filled field shows that
    // the second run took the default as a valid stored range instead of falling back again.
    EXPECT_EQ(Find<QLineEdit>(&again, "txteditaddr")->text(), "00000000");
}

// --- Buffer Clear -----------------------------------------------------------

class BufferClear : public MainWindowTest {
  protected:
    // A loaded file, changed bytes and a dump on show.
    void prepare() {
        start();
        window->setCurrentFile(QStringLiteral("prog.hex"));
        // A started image holds 0xFF, so other values at both ends show whether clearing reached
        // the first and the last byte.
        state.Buffer.Bytes[0] = 0x12;
        state.Buffer.Bytes[state.Buffer.Size - 1] = 0x34;
        type("txteditaddr", QStringLiteral("0"));
        click("cmdedit");
        ASSERT_EQ(dumpLines().size(), 7);
        // An empty list here is what lets the tests take entry 0 as the question from Buffer
        // Clear.
        ASSERT_TRUE(messages.entries.empty());
    }
};

TEST_F(BufferClear, AnsweredNoChangesNothing) {
    prepare();
    // Queued before the click, because the question is asked and answered while the click is still
    // being handled.
    messages.queueAnswer(Answer::No);
    click("cmdbufclear");
    ASSERT_EQ(messages.entries.size(), 1u);
    const auto& question = messages.entries[0];
    EXPECT_EQ(question.kind, FakeUserMessages::Kind::Ask);
    EXPECT_EQ(question.text, "Buffer Clear OK?");
    EXPECT_EQ(question.title, "BufferClear");
    EXPECT_EQ(question.icon, ui::QuestionIcon::Question);
    EXPECT_EQ(state.Buffer.Bytes[0], 0x12);
    EXPECT_EQ(text("Text1"), "prog.hex");
    EXPECT_EQ(dumpLines().size(), 7);
    EXPECT_TRUE(child<QPushButton>("cmdeditplus")->isEnabled());
}

TEST_F(BufferClear, AnsweredYesBlanksTheImageAndResetsTheView) {
    prepare();
    messages.queueAnswer(Answer::Yes);
    // Starts false so that the test also fails if no completion message comes at all.
    bool restoredBeforeMessage = false;
    // Runs when a message is recorded, in the middle of the command. That is the one moment to see
    // whether the pointer and the buttons were restored before the user is told; after the click
    // it could no longer be told apart.
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        if (e.kind == FakeUserMessages::Kind::Inform) {
            restoredBeforeMessage = !e.pointerBusy;
            for (const char* b : {"cmdload", "cmdsave", "cmdbufclear", "cmdblstore", "cmdbufsum"}) {
                // Accumulates over the five buttons: one that is still disabled turns the result
                // false for good.
                restoredBeforeMessage = restoredBeforeMessage && child<QPushButton>(b)->isEnabled();
            }
        }
    };
    click("cmdbufclear");
    EXPECT_EQ(messages.texts(), QStringList({"Buffer Clear OK?", "Buffer Clear Complete!"}));
    EXPECT_TRUE(restoredBeforeMessage);
    EXPECT_EQ(state.Buffer.Bytes[0], 0xFF);
    EXPECT_EQ(state.Buffer.Bytes[state.Buffer.Size - 1], 0xFF);
    // Clearing blanks the bytes but keeps the range, so neither the size nor the stored settings
    // change.
    EXPECT_EQ(state.Buffer.Size, 524288);
    EXPECT_EQ(text("Text1"), "");
    EXPECT_TRUE(dumpLines().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(settings.writes.empty());
}

// --- commands that open dialogs ----------------------------------------------

struct OpenCase {
    // Also serves as the test's name, so a control can be listed only once.
    const char* control;
    // Selects the lookup type: menu items are QAction objects and are triggered, the others are
    // push buttons and are clicked.
    bool isMenuItem;
    const char* dialog;
    const char* title;
};

class CommandOpensDialog : public MainWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(CommandOpensDialog, OpensItsDialogModallyOverTheMainWindow) {
    const OpenCase& c = GetParam();
    start();
    // Collects name and title for each dialog opened. The exact comparison with two strings
    // therefore also fails if the command opens none, or a second one.
    QStringList opened;
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        opened << dialog.objectName() << dialog.windowTitle();
        EXPECT_EQ(dialog.parentWidget(), window.get());
        // 0 is the value of QDialog::Rejected, so the dialog counts as cancelled.
        return 0;
    });
    if (c.isMenuItem) {
        child<QAction>(c.control)->trigger();
    } else {
        click(c.control);
    }
    EXPECT_EQ(opened, QStringList({c.dialog, c.title}));
    EXPECT_TRUE(messages.entries.empty());
}

// Load and Save are listed twice, as button and as menu item, since both ways must lead to the
// same dialog. The blank at the end of "SUM " is part of the title.
INSTANTIATE_TEST_SUITE_P(Commands, CommandOpensDialog,
                         ::testing::Values(OpenCase{"cmdload", false, "frmload", "File Load"},
                                           OpenCase{"mnuload", true, "frmload", "File Load"},
                                           OpenCase{"cmdsave", false, "frmsave", "File Save"},
                                           OpenCase{"mnusave", true, "frmsave", "File Save"},
                                           OpenCase{"cmdbufsum", false, "frmsum", "SUM "},
                                           OpenCase{"cmdblstore", false, "frmstore", "Block Store"},
                                           OpenCase{"mnubufaddr", true, "frmbufaddr",
                                                    "Set Buffer Address"},
                                           OpenCase{"mnuchecksum", true, "frmchecksum", "Checksum"},
                                           OpenCase{"mnuversion", true, "frmversion", "Version"}),
                         [](const auto& row) { return std::string(row.param.control); });

// --- Version ------------------------------------------------------------------

class VersionDialog : public MainWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VersionDialog, ShowsNameAndVersionAndClosesByItsButton) {
    // Held as std::string so that == compares the characters; two const char pointers would be
    // compared by address.
    const std::string way = GetParam();
    start();
    bool closed = false;
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        EXPECT_EQ(Find<QLabel>(&dialog, "Label1")->text(), "Quillon");
        EXPECT_EQ(Find<QLabel>(&dialog, "Label4")->text(), "Version 2.30");
        auto* ok = Find<QPushButton>(&dialog, "OK_Button");
        EXPECT_EQ(ok->text(), "OK");
        // The callback has to show the dialog itself, as the clicks and keys below need a window
        // on screen.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (way == "click") {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            // The keys go to the dialog, not to the button. Return then works only through the
            // dialog's default button, and Escape through its reject handling.
            QTest::keyClick(&dialog, way == "enter" ? Qt::Key_Return : Qt::Key_Escape);
        }
        closed = !dialog.isVisible();
        return dialog.result();
    });
    child<QAction>("mnuversion")->trigger();
    EXPECT_TRUE(closed);
}

// No name generator is given, so the tests are numbered: 0 is enter, 1 is escape and 2 is click.
INSTANTIATE_TEST_SUITE_P(Ways, VersionDialog, ::testing::Values("enter", "escape", "click"));

// --- Window icon ---------------------------------------------------------------

// The icon comes from resources linked into the program: a missing resource
// would still give a non-null QIcon, so the pixmaps are what is checked.
TEST_F(MainWindowTest, MainWindowAndDialogsShowTheProgramsIcon) {
    // The window icon belongs to the whole application, so it is kept here and put back at the end
    // for the tests that follow.
    const QIcon before = QApplication::windowIcon();
    ui::ApplyAppIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.norvik.Quillon");
    start();
    // An icon whose image cannot be loaded gives a pixmap of size 0 x 0. QIcon also does not
    // enlarge a small image, so asking for 256 passes only with a large or scalable source.
    const auto drawn = [](const QIcon& icon, int size) {
        return !icon.isNull() && icon.pixmap(QSize(size, size)).size() == QSize(size, size);
    };
    EXPECT_TRUE(drawn(window->windowIcon(), 48));
    EXPECT_TRUE(drawn(window->windowIcon(), 256));
    bool dialogHasIcon = false;
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        dialogHasIcon = drawn(dialog.windowIcon(), 48);
        return QDialog::Accepted;
    });
    child<QAction>("mnuversion")->trigger();
    EXPECT_TRUE(dialogHasIcon);
    QApplication::setWindowIcon(before);
}

} // namespace
} // namespace quillon::uitest
