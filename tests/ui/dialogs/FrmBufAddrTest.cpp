/*
 * Drives the dialog that replaces the buffer image with a new address range, and checks what it
 * does to the image, the main window and the stored settings. The fixture first builds a
 * recognisable old state; a refused or cancelled entry must leave all of it as it was, while an
 * accepted one must replace it. Input goes in as key presses, so the fields' filters and the
 * default button take part. Busy state is observed from outside, by a probe on the widgets and by
 * a hook that runs when a message appears. The last tests cover the next program start and the
 * largest image.
 */
#include "ui/dialogs/FrmBufAddr.h"

#include "support/BusyProbe.h"
#include "support/UiTestHelpers.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon::uitest {
namespace {

class SetBufferAddress : public ::testing::Test, public DialogFixture<ui::FrmBufAddr> {
  protected:
    void SetUp() override {
        // The main window takes its range from the store when it starts, so the store must be
        // emptied before start().
        ClearStoredSettings();
        start();
        // A state worth keeping: a loaded file, a changed byte, a dump shown.
        window->setCurrentFile(QStringLiteral("prog.hex"));
        state.Buffer.Bytes[0x100] = 0x42;
        // Shows a dump from the edit address, 00000000. Its seven lines are the mark that later
        // tells whether the main window was reset.
        click("cmdedit");
        ASSERT_EQ(dumpLines().size(), 7);
    }

    // Types both fields, then presses Enter in the last one.
    void enter(const char* first, const char* last) {
        // Keys are added to what a field already holds, so this suits a freshly opened dialog,
        // whose fields are empty. A second try on the same dialog has to clear a field first.
        QTest::keyClicks(field("Text1"), QString::fromLatin1(first));
        QTest::keyClicks(field("Text2"), QString::fromLatin1(last));
        QTest::keyClick(field("Text2"), Qt::Key_Return);
    }

    // Compares the image, the main window and the settings record with what SetUp left. The byte
    // 42 at 100 shows that the image was not made anew with the same range, since a new one is
    // filled with FF. Here text("Text1") is the file name in the main window, not the dialog's
    // field of the same name, which is reached through field().
    void expectOldImageKept() {
        EXPECT_EQ(state.Buffer.First, 0);
        EXPECT_EQ(state.Buffer.Last, 0x7FFFF);
        EXPECT_EQ(state.Buffer.Size, 524288);
        EXPECT_EQ(state.Buffer.Bytes[0x100], 0x42);
        EXPECT_EQ(text("txtbuffaddr"), "00000000");
        EXPECT_EQ(text("txtbufladdr"), "0007FFFF");
        EXPECT_EQ(text("txteditaddr"), "00000000");
        EXPECT_EQ(text("Text1"), "prog.hex");
        EXPECT_EQ(dumpLines().size(), 7);
        EXPECT_TRUE(settings.writes.empty());
    }
};

TEST_F(SetBufferAddress, OpensEmptyWithItsControls) {
    window->setBufferRange("00010000", "0001FFFF"); // not carried into the fields
    open();
    EXPECT_EQ(dialog->objectName(), "frmbufaddr");
    EXPECT_EQ(dialog->windowTitle(), "Set Buffer Address");
    EXPECT_EQ(Find<QLabel>(dialog.get(), "Label2")->text(), "FirstAddress");
    EXPECT_EQ(Find<QLabel>(dialog.get(), "Label3")->text(), "LastAddress");
    EXPECT_EQ(field("Text1")->text(), "");
    EXPECT_EQ(field("Text2")->text(), "");
    EXPECT_TRUE(QFontInfo(field("Text1")->font()).fixedPitch());
    auto* ok = Find<QPushButton>(dialog.get(), "Cmdok");
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(Find<QPushButton>(dialog.get(), "Command1")->text(), "Cancel");
    // Both address fields take only hex digits, up to 8.
    QTest::keyClicks(field("Text1"), "1g2h34567890");
    // The g and h are dropped, which leaves the ten digits 1234567890; the first eight of them
    // fit.
    EXPECT_EQ(field("Text1")->text(), "12345678");
}

// One refused entry. The last two members are the field texts after the message, which tell how
// far the dialog got: texts are completed to eight upper-case digits once neither field is empty.
struct FailureCase {
    const char* name;
    const char* first;
    const char* last;
    const char* message;
    const char* shownFirst;
    const char* shownLast;
};

class SetBufferAddressFailure : public SetBufferAddress,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetBufferAddressFailure, ReportsAndChangesNothing) {
    const FailureCase& c = GetParam();
    open();
    // Starts as false, so the test also fails if no message comes at all.
    bool restoredBeforeMessage = false;
    // Looks at the dialog at the moment the message is raised. Checking after enter() would not
    // show whether the pointer and both buttons were restored before the user had to answer.
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        restoredBeforeMessage = !e.pointerBusy &&
                                Find<QPushButton>(dialog.get(), "Cmdok")->isEnabled() &&
                                Find<QPushButton>(dialog.get(), "Command1")->isEnabled();
    };
    enter(c.first, c.last);
    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_TRUE(restoredBeforeMessage);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(field("Text1")->text(), c.shownFirst);
    EXPECT_EQ(field("Text2")->text(), c.shownLast);
    expectOldImageKept();
}

// The two "empty" checks come before any completing, so "1000" stays as typed in last_empty. In
// first_above_last both texts are valid, become 00020000 and 0001FFFF, and are then refused for
// their order.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetBufferAddressFailure,
    ::testing::Values(
        FailureCase{"both_empty", "", "", "FirstAddress Error!", "", ""},
        FailureCase{"first_empty", "", "FFFF", "FirstAddress Error!", "", "FFFF"},
        FailureCase{"last_empty", "1000", "", "LastAddress Error!", "1000", ""},
        FailureCase{"first_above_last", "20000", "1ffff", "Address Error", "00020000", "0001FFFF"},
        // 4 GiB: above the largest image the program holds.
        FailureCase{"out_of_memory", "0", "FFFFFFFF", "Out of Memory", "00000000", "FFFFFFFF"}),
    [](const auto& row) { return std::string(row.param.name); });

// Only a paste can put anything but hex digits into the fields; such a text
// keeps its form and is refused with its field's message.
TEST_F(SetBufferAddress, PastedTextThatIsNoAddressIsRefusedByItsField) {
    open();
    const struct {
        const char* first;
        const char* last;
        const char* message;
        const char* shownFirst;
    } rows[] = {
        {"12G4", "7FFFF", "FirstAddress Error!", "12G4"},
        {"123456789", "7FFFF", "FirstAddress Error!", "123456789"},
        {"0", "7FFFF ", "LastAddress Error!", "00000000"},
    };
    // One dialog serves all rows, because a refusal leaves it open. The messages are cleared for
    // each row so that the comparison sees just the new one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        messages.clear();
        // setText passes by the validator that filters keys, and it replaces what the previous row
        // left. Nine digits survive it whole, which a maximum length on the field would not allow.
        field("Text1")->setText(QString::fromLatin1(row.first));
        field("Text2")->setText(QString::fromLatin1(row.last));
        QTest::keyClick(field("Text2"), Qt::Key_Return);
        // In the third row the trailing space makes the last address invalid, yet the first field
        // shows 00000000: a good first address is completed before the last one is refused.
        EXPECT_EQ(messages.texts(), QStringList{row.message});
        EXPECT_EQ(field("Text1")->text(), row.shownFirst);
        expectOldImageKept();
    }
}

TEST_F(SetBufferAddress, OutOfMemoryLeavesTheOldImageWorking) {
    open();
    // The range 0 to FFFFFFFF needs 100000000 hex bytes, far above the limit of 7FFFFFFF.
    enter("0", "FFFFFFFF");
    ASSERT_EQ(messages.texts(), QStringList{"Out of Memory"});
    // More than any image holds: the limit is shown under the message.
    EXPECT_EQ(messages.entries.front().detail,
              "an image holds at most 7FFFFFFF (2,147,483,647) bytes");
    // The old range still works: a dump at its end, and a second try succeeds.
    type("txteditaddr", "7FFF8");
    click("cmdedit");
    // From 7FFF8 to the end at 7FFFF there are eight bytes, so the dump is one short line of
    // sixteen digits.
    EXPECT_EQ(dumpLines(), QStringList{"0007FFF8  FFFFFFFFFFFFFFFF"});
    // Just the last address is typed again. The first field still holds its completed 00000000, so
    // the new range is 0 to FFFF, or 10000 hex bytes.
    field("Text2")->clear();
    QTest::keyClicks(field("Text2"), "FFFF");
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(state.Buffer.Size, 0x10000);
}

TEST_F(SetBufferAddress, NewRangeReplacesImageWindowAndDialogKeys) {
    open();
    // The probe must be in place before Enter is pressed, since the busy phase begins and ends
    // inside enter().
    BusyProbe probe{button("Command1"), button("Cmdok"), field("Text1"), field("Text2")};
    enter("10000", "1ffff");
    // Seen before the image is made: disabled buttons, the completed range.
    EXPECT_EQ(probe.sortedBusyPaints(),
              (QStringList{"Cmdok off", "Command1 off", "Text1 '00010000'", "Text2 '0001FFFF'"}));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(field("Text1")->text(), "00010000");
    EXPECT_EQ(field("Text2")->text(), "0001FFFF");
    // A null override cursor means that the busy pointer set for the work has been taken off
    // again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    EXPECT_EQ(state.Buffer.First, 0x10000);
    EXPECT_EQ(state.Buffer.Last, 0x1FFFF);
    EXPECT_EQ(state.Buffer.Size, 65536);
    // The old image held 42 at this index. FF shows that a fresh image was made and no old bytes
    // were carried over.
    EXPECT_EQ(state.Buffer.Bytes[0x100], 0xFF);

    EXPECT_EQ(text("txtbuffaddr"), "00010000");
    EXPECT_EQ(text("txtbufladdr"), "0001FFFF");
    // The edit address moves to the new first address, because the old 00000000 lies outside the
    // new range. File name and dump belonged to the old image and are emptied, and the two paging
    // buttons go back to disabled.
    EXPECT_EQ(text("txteditaddr"), "00010000");
    EXPECT_EQ(text("Text1"), "");
    EXPECT_TRUE(dumpLines().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());

    // In this order; BufFirst and BufLast wait for the end of the program.
    // The newer windows' ranges, in sections of their own, follow too.
    std::vector<std::string> address;
    // Splitting by section keeps the order within each group but drops how the two groups were
    // interleaved, so that is left unchecked.
    std::vector<std::string> others;
    for (const std::string& w : settings.writes) {
        (w.starts_with("Address/") ? address : others).push_back(w);
    }
    EXPECT_EQ(others, (std::vector<std::string>{
                          "Checksum/First=00010000",
                          "Checksum/Last=0001FFFF",
                          "View/gapfaddr=00010000",
                          "View/gapladdr=0001FFFF",
                          "Compare/First=00010000",
                          "Compare/Last=0001FFFF",
                          "LoadElf/First=00010000",
                          "LoadElf/Last=0001FFFF",
                          "LoadAs/First=00010000",
                          "LoadAs/Last=0001FFFF",
                      }));
    // Vector comparison is exact: an extra key, a missing one or a changed order fails. That is
    // also how the absence of BufFirst and BufLast is proved.
    EXPECT_EQ(address, (std::vector<std::string>{
                           "Address/SUMfaddr=00010000",
                           "Address/SUMladdr=0001FFFF",
                           "Address/storefaddr=00010000",
                           "Address/storeladdr=0001FFFF",
                           "Address/SaveFirst=00010000",
                           "Address/SaveLast=0001FFFF",
                           "Address/LoadFirst=00010000",
                           "Address/LoadLast=0001FFFF",
                           "Address/storedata=10",
                       }));
    // What the other dialogs find on their next opening.
    ui::QtSettingsStore store;
    // Read through a store object of its own, so these values must have reached the real settings
    // and not just the record in the fixture.
    EXPECT_EQ(store.Read(keys::storefaddr), "00010000");
    EXPECT_EQ(store.Read(keys::LoadLast), "0001FFFF");
    EXPECT_EQ(store.Read(keys::storedata), "10");
    EXPECT_EQ(store.Read(keys::BufFirst), "");
    EXPECT_EQ(store.Read(keys::RecordLength), "");
}

TEST_F(SetBufferAddress, OneByteImage) {
    open();
    // Equal addresses are the smallest range that is accepted: 10000 - 10000 + 1 = 1 byte. One
    // step further, with first above last, is refused.
    enter("00010000", "00010000");
    EXPECT_EQ(state.Buffer.Size, 1);
    EXPECT_EQ(text("txtbuffaddr"), "00010000");
    EXPECT_EQ(text("txtbufladdr"), "00010000");
}

TEST_F(SetBufferAddress, CancelAndEscapeChangeNothing) {
    // Both ways out start from a complete, valid range, so nothing but the cancelling can keep it
    // from being applied. The second round reuses the main window, which the first must have left
    // untouched.
    for (const bool escape : {false, true}) {
        open();
        QTest::keyClicks(field("Text1"), "10000");
        QTest::keyClicks(field("Text2"), "1FFFF");
        if (escape) {
            QTest::keyClick(field("Text2"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(Find<QPushButton>(dialog.get(), "Command1"), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        expectOldImageKept();
        EXPECT_TRUE(messages.entries.empty());
    }
}

TEST_F(SetBufferAddress, NewRangeIsWhatTheNextRunStarts) {
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        EXPECT_EQ(opened.objectName(), "frmbufaddr");
        // The runner does not show the dialog, so the callback does it and waits until the window
        // is exposed before sending keys and clicks.
        opened.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&opened));
        QTest::keyClicks(Find<QLineEdit>(&opened, "Text1"), "20000");
        QTest::keyClicks(Find<QLineEdit>(&opened, "Text2"), "2FFFF");
        QTest::mouseClick(Find<QPushButton>(&opened, "Cmdok"), Qt::LeftButton);
        // The click on Cmdok has already closed the dialog, so this hands its real result back to
        // the main window.
        return opened.result();
    });
    child<QAction>("mnubufaddr")->trigger();
    // Leaving through the menu is a needed step: the buffer range is written to the store at the
    // end of the program, not when the dialog is accepted.
    child<QAction>("mnuexit")->trigger();

    // The second window gets a state of its own and shares just the settings, so the new range can
    // have reached it by no other way.
    SharedState next;
    ui::FrmSumTool again(next, settings, messages);
    EXPECT_EQ(Find<QLineEdit>(&again, "txtbuffaddr")->text(), "00020000");
    EXPECT_EQ(Find<QLineEdit>(&again, "txtbufladdr")->text(), "0002FFFF");
    EXPECT_EQ(next.Buffer.Size, 0x10000);
}

// The largest image the program holds: 2 GiB less one byte.
TEST_F(SetBufferAddress, LargestImage) {
    open();
    enter("0", "7FFFFFFE");
    // The range is within the limit, but the memory may still be refused. That single message
    // skips the test; any other one fails at the assertion below.
    if (messages.texts() == QStringList{"Out of Memory"}) {
        GTEST_SKIP() << "this system cannot give a 2 GiB image";
    }
    ASSERT_TRUE(messages.entries.empty()) << messages.texts().join(", ").toStdString();
    // 7FFFFFFE - 0 + 1 = 7FFFFFFF, exactly the limit, so one address more would be refused.
    EXPECT_EQ(state.Buffer.Size, 0x7FFFFFFF);
    EXPECT_EQ(state.Buffer.Bytes[0x7FFFFFFE], 0xFF);
    type("txteditaddr", "7FFFFFF8");
    click("cmdedit");
    // Seven bytes are left from 7FFFFFF8 to 7FFFFFFE, hence fourteen digits. The dump has to stop
    // at the end of the image although the address is close to the top of the signed 32-bit range.
    EXPECT_EQ(dumpLines(), QStringList{"7FFFFFF8  FFFFFFFFFFFFFF"});
}

} // namespace
} // namespace quillon::uitest
