/*
 * Checks the small pieces the dialogs are built on: key filters on line edits, the busy guard,
 * message boxes, the settings store and the modal dialog's Enter and Escape handling. Most tests
 * send simulated keys or events to real widgets and then read back text, cursor or button state.
 * Menus and message boxes are operated from timers, set up before the call that opens them. The
 * clipboard, the override cursor and the stored settings are shared by the whole process, so tests
 * set them up, or put them back, themselves.
 */
#include "entry/ChecksumKeyFilters.h"
#include "entry/HexKeyFilter.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/HexKeyFilterObject.h"
#include "ui/widgets/ModalDialog.h"
#include "ui/widgets/QtSettingsStore.h"
#include "ui/widgets/QtUserMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace quillon::uitest {
namespace {

// --- key filters on a real field ---------------------------------------

struct TypingCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique among the rows.
    const char* name;
    const char* initial;
    const char* typed;
    const char* expected;
    // Selects the two-digit filter; otherwise the eight-digit one is installed.
    bool twoDigits;
};

class HexFieldTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(HexFieldTyping, KeepsOnlyUpperCaseHexUpToTheLimit) {
    const TypingCase& c = GetParam();
    QLineEdit field;
    field.setText(QString::fromLatin1(c.initial));
    // Installed after the initial text is set, so the filter meets only the typed keys, which
    // keyClicks sends one character at a time.
    ui::HexKeyFilterObject::Install(&field, c.twoDigits ? &HexKeyFilter2 : &HexKeyFilter8);
    QTest::keyClicks(&field, QString::fromLatin1(c.typed));
    EXPECT_EQ(field.text(), QString::fromLatin1(c.expected));
}

// In the third row nine characters are typed and only the final 1 is a hex digit, so it alone
// remains. In the last, "a" and "b" fill the field as AB and "c" finds no room.
INSTANTIATE_TEST_SUITE_P(
    Fields, HexFieldTyping,
    ::testing::Values(TypingCase{"lower_case_folded", "", "7fff", "7FFF", false},
                      TypingCase{"full_field_refuses", "0007FFFF", "0a", "0007FFFF", false},
                      TypingCase{"non_hex_discarded", "", "G -%.'zx1", "1", false},
                      TypingCase{"byte_field_stops_at_two", "", "abc", "AB", true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HexFieldKeys, EditingKeysKeepTheirFunction) {
    QLineEdit field;
    ui::HexKeyFilterObject::Install(&field, &HexKeyFilter8);
    // Eight digits fill the field, so the Backspace that follows also shows that a full field can
    // still be edited.
    field.setText(QStringLiteral("12345678"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "1234567");
    QTest::keyClick(&field, Qt::Key_Home);
    // Home has put the caret before the first digit, so Delete takes the 2 of "234567" as its
    // neighbour after removing the 1.
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), "234567");
    // Inserted at the caret while the field is not full.
    QTest::keyClick(&field, 'f');
    EXPECT_EQ(field.text(), "F234567");
    // A control character (what Ctrl+letter types) goes nowhere.
    QKeyEvent ctrlB(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"));
    QCoreApplication::sendEvent(&field, &ctrlB);
    // The "e" lands right after the F as the eighth character. Had the control character been
    // inserted or the caret moved, the result would differ.
    QTest::keyClick(&field, 'e');
    EXPECT_EQ(field.text(), "FE234567");

    QLineEdit empty;
    ui::HexKeyFilterObject::Install(&empty, &HexKeyFilter8);
    QTest::keyClick(&empty, Qt::Key_Backspace);
    EXPECT_EQ(empty.text(), "");
}

// A digit typed over a selection replaces it, so a full field whose text
// is selected (as Tab selects it) takes what is typed; full without a
// selection, it still refuses.
TEST(HexFieldKeys, TypingOverASelectionReplacesIt) {
    QLineEdit field;
    ui::HexKeyFilterObject::Install(&field, &HexKeyFilter8);
    field.setText(QStringLiteral("0007FFFF"));
    field.selectAll();
    QTest::keyClick(&field, '3');
    EXPECT_EQ(field.text(), "3");
    field.setText(QStringLiteral("0007FFFF"));
    // Selects the last four characters, FFFF. The "a" replaces them, giving 0007A; b, c and d fill
    // the field to eight, and e is refused because nothing is selected any more.
    field.setSelection(4, 4);
    QTest::keyClicks(&field, QStringLiteral("abcde"));
    EXPECT_EQ(field.text(), "0007ABCD");
}

// Ctrl+A, Ctrl+C, Ctrl+X and the field's own Ctrl+Z do what they do in any
// field; pasted text is trimmed, loses its 0x and is folded to upper case,
// and a paste the field would not take whole changes nothing.
TEST(HexFieldKeys, ClipboardKeysWorkAndPastesGoThroughTheFilter) {
    QLineEdit field;
    ui::HexKeyFilterObject::Install(&field, &HexKeyFilter8);
    QClipboard* clipboard = QApplication::clipboard();
    field.setText(QStringLiteral("0007FFFF"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "0007FFFF");
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "");
    // A cut is one step for undo, so a single Ctrl+Z brings back all eight digits.
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "0007FFFF");

    // Blank and line end are trimmed, the 0x goes, and 3e200 becomes 3E200.
    clipboard->setText(QStringLiteral(" 0x3e200\r\n"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "3E200");
    // Undo has to restore the text the paste replaced, in one step. The refusals below start from
    // this value.
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field.text(), "0007FFFF");

    // Nine digits are one too many, G is no hex digit, a minus sign is not accepted here, and an
    // empty clipboard has nothing to give. Everything is selected each time, so a refusal must
    // also leave the selected text undeleted.
    for (const char* refused : {"123456789", "12G4", "-10", ""}) {
        clipboard->setText(QString::fromLatin1(refused));
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), "0007FFFF") << refused;
    }
    clipboard->setText(QStringLiteral("1"));
    field.deselect();
    // Shift+Insert is the other paste key and has to follow the same rules as Ctrl+V.
    QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field.text(), "0007FFFF") << "full, nothing selected";
    // The selected "000" makes room: 1 replaces it in front of 7FFFF, giving 17FFFF.
    field.setSelection(0, 3);
    QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field.text(), "17FFFF");
}

// Every kind of filtered field takes a digit over its selected full text,
// and a paste through its own rules.
TEST(HexFieldKeys, EveryKindOfFieldTakesTypingAndPastesOverASelection) {
    struct Kind {
        const char* name;
        ui::HexKeyFilterObject::Filter filter;
        const char* full;
        const char* typed;
        const char* pasted;
        // Equal to the full text where the paste is refused, since a refused paste changes
        // nothing.
        const char* afterPaste;
    };
    // The offset row keeps its minus sign while losing the 0x behind it, so -0x200 becomes -200.
    // The crc_value row keeps its leading zero. The crc_width row refuses 0x10 and stays at 32.
    const Kind kinds[] = {
        {"address", &HexKeyFilter8, "0007FFFF", "3e", " 0x8000000\n", "8000000"},
        {"byte", &HexKeyFilter2, "00", "f", "0xa5", "A5"},
        {"offset", &OffsetKeyFilter, "-00000200", "+1", "-0x200", "-200"},
        {"crc_value", &HexKeyFilter16, "FFFFFFFFFFFFFFFF", "c", "0x04C11DB7", "04C11DB7"},
        {"crc_width", &DecimalKeyFilter2, "32", "8", "0x10", "32"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        QLineEdit* field = ui::HexField("field", k.filter);
        // The field is created without a parent, so the test has to delete it.
        const std::unique_ptr<QLineEdit> owner(field);
        field->setText(QString::fromLatin1(k.full));
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(k.typed));
        // Expected in upper case because hex letters are folded: 3e gives 3E, while +1 is
        // unaffected.
        EXPECT_EQ(field->text(), QString::fromLatin1(k.typed).toUpper());
        field->setText(QString::fromLatin1(k.full));
        field->selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(k.pasted));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QString::fromLatin1(k.afterPaste));
    }
}

// The field's menu pastes through the same rules.
TEST(HexFieldKeys, TheContextMenusPasteGoesThroughTheFilter) {
    QLineEdit field;
    ui::HexKeyFilterObject::Install(&field, &HexKeyFilter2);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    for (const char* pasted : {"0xff", "123"}) {
        field.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(pasted));
        bool triggered = false;
        // Queued before the event is sent. The flag is checked straight after sendEvent, so the
        // menu has to run an event loop of its own, and this timer fires inside it.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions()) {
                // Qt's line edit gives its standard Paste action this object name; unlike the
                // label, it does not change with the language.
                if (a->objectName() == QStringLiteral("edit-paste")) {
                    a->trigger();
                    triggered = true;
                }
            }
            // Triggering an action from code does not close the menu, and sendEvent returns only
            // once the menu is gone.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                field.mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(&field, &event);
        EXPECT_TRUE(triggered);
        // Two digits fit, so 0xff becomes FF. The three digits of 123 do not, and the paste is
        // refused whole instead of being cut to 12, leaving the cleared field empty.
        EXPECT_EQ(field.text(), QString::fromLatin1(pasted[0] == '0' ? "FF" : "")) << pasted;
    }
}

// --- busy state -----------------------------------------------------------

TEST(BusyGuardTest, DisablesWhileAliveAndRestoresOnEveryWayOut) {
    QPushButton a;
    QPushButton b;
    // A cursor left behind by an earlier test would make the final check meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    try {
        ui::BusyGuard busy{&a, &b};
        EXPECT_FALSE(a.isEnabled());
        EXPECT_FALSE(b.isEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Leaves the block by an exception, so the buttons and the pointer are restored by the
        // guard's destructor during unwinding.
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(a.isEnabled());
    EXPECT_TRUE(b.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(BusyGuardTest, PointerRestoredEarlyByAMessageIsNotPoppedTwice) {
    // Qt keeps override cursors on a stack. The guard puts its wait cursor on top of this one, and
    // showing a message takes it off early; if the guard then popped again, this cursor would be
    // lost.
    QApplication::setOverrideCursor(Qt::CrossCursor); // someone else's
    QPushButton a;
    {
        ui::BusyGuard busy{&a};
        FakeUserMessages messages;
        messages.Show(MakeMessage(MessageKind::SumError, "prog.hex", 3, "expected 4C, found 4D"));
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_TRUE(messages.entries[0].pointerBusy);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        // Only the pointer is given back early; the button stays disabled until the guard ends.
        EXPECT_FALSE(a.isEnabled());
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Removes the cursor this test pushed, because other tests expect an empty stack.
    QApplication::restoreOverrideCursor();
    EXPECT_TRUE(a.isEnabled());
}

TEST(MessageDetailTest, WhereThenWhy) {
    // File name and line are joined by a colon and the reason follows on its own line. With none
    // of them given, the result is empty, without a stray colon or line break.
    EXPECT_EQ(ui::MessageDetail(MakeMessage(MessageKind::SumError, "prog.hex", 12, "expected 4C")),
              "prog.hex:12\nexpected 4C");
    EXPECT_EQ(ui::MessageDetail(MakeMessage(MessageKind::ReadError)), "");
}

// The one test of the real boxes: a timer looks at the box that opened and
// closes it, by a button or by a key.
TEST(QtUserMessagesTest, BoxesCarryTitleIconButtonsAndDetail) {
    // The starting values of pointerBusy, okIsDefault and width are ones the checks reject, so a
    // box that was never looked at cannot pass them.
    struct Seen {
        QString title, text, detail, informative;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool pointerBusy = true;
        bool okIsDefault = false;
        int width = 0;
    };
    const auto closeNextBoxByKey = [](Seen& seen, Qt::Key key) {
        // On the heap because the timer must outlive this lambda, which returns before the box
        // opens. It ticks every 20 ms until a message box is the active modal widget.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &seen, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // Stopped before the key is sent, so that no further tick acts on a box already
            // handled. Deletion is deferred because this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            seen.text = box->text();
            seen.detail = box->detailedText();
            seen.informative = box->informativeText();
            seen.buttons = box->standardButtons();
            seen.okIsDefault = box->defaultButton() == box->button(QMessageBox::Ok);
            // Sent last: it closes the box, so everything must have been read by then.
            QTest::keyClick(box, key);
        });
        timer->start(20);
    };
    const auto closeNextBox = [](Seen& seen, QMessageBox::StandardButton press) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            timer->stop();
            timer->deleteLater();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            // Read while the box is open, as the pointer has to be usable at that moment and not
            // just afterwards.
            seen.pointerBusy = QApplication::overrideCursor() != nullptr;
            seen.width = box->width();
            box->button(press)->click();
        });
        timer->start(20);
    };
    ui::QtUserMessages messages;

    Seen shown;
    QPushButton busyButton;
    {
        ui::BusyGuard busy{&busyButton};
        // Armed before Show, which does not return until the box has been closed.
        closeNextBox(shown, QMessageBox::Ok);
        messages.Show(MakeMessage(MessageKind::SumError, "prog.hex", 12, "expected 4C, found 4D"));
    }
    EXPECT_EQ(shown.title, "Norvik");
    // Wide enough for the whole title beside a window manager's icon and
    // buttons, however short the message.
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GE(shown.width, titleFont.horizontalAdvance(shown.title) + 150);
    EXPECT_EQ(shown.text, MessageText(MessageKind::SumError));
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown.buttons, QMessageBox::Ok);
    EXPECT_FALSE(shown.pointerBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The where and why sit under the message, with no details button to
    // take the focus: Enter and Escape close the box as OK does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A new record for each key, so that nothing seen with Return can satisfy the checks for
        // Escape.
        Seen keyed;
        closeNextBoxByKey(keyed, key);
        messages.Show(
            MakeMessage(MessageKind::FormatError, "a<b>.s19", 7, "not a hexadecimal digit"));
        EXPECT_EQ(keyed.text, "Format Error");
        // The text is shown as rich text, so the angle brackets in the file name have to be
        // escaped, or a<b> would be taken for markup. The line break of the plain detail becomes a
        // tag for the same reason.
        EXPECT_EQ(keyed.informative, "<small>a&lt;b&gt;.s19:7<br>not a hexadecimal digit</small>");
        EXPECT_EQ(keyed.detail, "");
        EXPECT_EQ(keyed.buttons, QMessageBox::Ok);
        EXPECT_TRUE(keyed.okIsDefault);
    }

    Seen asked;
    closeNextBox(asked, QMessageBox::No);
    EXPECT_EQ(messages.Ask("Buffer Clear OK?", "BufferClear", ui::QuestionIcon::Question),
              ui::Answer::No);
    EXPECT_EQ(asked.title, "BufferClear");
    EXPECT_GE(asked.width, titleFont.horizontalAdvance(asked.title) + 150);
    EXPECT_EQ(asked.icon, QMessageBox::Question);
    EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No);

    // The record is reused; closeNextBox overwrites its icon, so the check below sees the second
    // box.
    closeNextBox(asked, QMessageBox::Yes);
    EXPECT_EQ(messages.Ask("x.HEX exists", "Save", ui::QuestionIcon::Exclamation), ui::Answer::Yes);
    EXPECT_EQ(asked.icon, QMessageBox::Warning);
}

// --- settings store -------------------------------------------------------

class QtSettingsStoreTest : public ::testing::Test {
  protected:
    // Stored settings outlast a test, so each one starts from a cleared store.
    void SetUp() override { ClearStoredSettings(); }
};

TEST_F(QtSettingsStoreTest, ValuesComeBackExactlyAsWritten) {
    // Each value is one an INI-style file could spoil: blanks at the ends may be trimmed, a comma
    // can turn a value into a list, a backslash starts an escape, and letters outside ASCII depend
    // on the encoding.
    const char* values[] = {
        "", " ", "00010000 ", "  Object File Only", "Übersicht/ä b", "a,b", "C:\\work\\dir"};
    for (const char* value : values) {
        ui::QtSettingsStore writer;
        writer.Write(keys::LoadDir, value);
        ui::QtSettingsStore reader; // a later run
        EXPECT_EQ(reader.Read(keys::LoadDir), value);
    }
}

TEST_F(QtSettingsStoreTest, AbsentKeyReadsEmptyAndSectionsAreSeparate) {
    ui::QtSettingsStore store;
    EXPECT_EQ(store.Read(keys::SaveDir), "");
    // The same key name in another section, to show that the section takes part in the lookup.
    store.WriteSetting(kApplication, "Address", "SaveDir", "wrong section");
    EXPECT_EQ(store.Read(keys::SaveDir), "");
    store.Write(keys::FileType, "YSM File Only");
    // Reads through plain QSettings, bypassing the store, so the file's place and its section/key
    // naming are fixed too. Changing either would cut users off from settings already saved.
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, "Norvik", "Norvik");
    EXPECT_EQ(file.value("Format/FileType").toString(), "YSM File Only");
    EXPECT_TRUE(file.fileName().endsWith("Norvik/Norvik.conf")) << file.fileName().toStdString();
}

// --- dialogs --------------------------------------------------------------

TEST(ModalDialogTest, EnterPressesDefaultAndEscapePressesCancel) {
    ui::ModalDialog dialog;
    // Created cancel-first, so that Qt's own first-button default would be wrong.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* field = new QLineEdit(&dialog);
    dialog.setDefaultAndCancel(ok, cancel);
    int okPressed = 0;
    int cancelPressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++okPressed; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelPressed; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Focus is in the text field, so the keys arrive there first and must travel on to the dialog.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(okPressed, 1);
    EXPECT_EQ(cancelPressed, 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancelPressed, 1);
    // Escape does what the cancel button does; here that is not closing.
    EXPECT_TRUE(dialog.isVisible());
    // With the cancel button disabled, Escape must do nothing, and the count stays at 1.
    cancel->setEnabled(false);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancelPressed, 1);
}

} // namespace
} // namespace quillon::uitest
