/*
 * Drives the checksum dialog with simulated keys and clicks and checks its three results, its
 * padded address texts, its messages and the settings it writes. A test starts the main window,
 * then opens the dialog, and puts any stored texts in place before that. Unlike a fill, a
 * calculation leaves the dialog open and stores nothing, so several ranges can run in one dialog;
 * the addresses are written only when it is left through its Close button or Escape. Tables of
 * rows cover the opening texts, the refusals and the ways out.
 */
#include "ui/dialogs/FrmSum.h"

#include "base/AddressText.h"
#include "support/BusyProbe.h"
#include "support/RowName.h"
#include "support/UiTestHelpers.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::uitest {
namespace {

class SumDialog : public ::testing::Test, public DialogFixture<ui::FrmSum> {
  protected:
    void SetUp() override { ClearStoredSettings(); }

    QStringList addresses() { return {field("Text6")->text(), field("Text7")->text()}; }
    // The order is the 8-bit sum of bytes, the 16-bit sum of bytes and the 16-bit sum of words, as
    // the expected values in the rows show.
    QStringList results() {
        return {field("Text1")->text(), field("Text2")->text(), field("Text3")->text()};
    }
    // Types both address fields afresh, then presses Enter in the last one.
    void enter(const char* first, const char* last) {
        // Both fields are cleared before any key is sent, because a field already holding eight
        // digits would take no more.
        field("Text6")->clear();
        field("Text7")->clear();
        QTest::keyClicks(field("Text6"), QString::fromLatin1(first));
        QTest::keyClicks(field("Text7"), QString::fromLatin1(last));
        QTest::keyClick(field("Text7"), Qt::Key_Return);
    }
};

TEST_F(SumDialog, ControlsNamesCaptionsAndFocusOrder) {
    start();
    open();
    EXPECT_EQ(dialog->objectName(), "frmsum");
    EXPECT_EQ(dialog->windowTitle(), "SUM ");
    EXPECT_EQ(Find<QGroupBox>(dialog.get(), "Frame1")->title(), "Address Set up");
    EXPECT_EQ(Find<QGroupBox>(dialog.get(), "Frame2")->title(), "Result");
    const std::pair<const char*, const char*> labels[] = {
        {"Label7", "FirstAddress"}, {"Label6", "LastAddress"}, {"Label8", "8-8bit"},
        {"Label5", "8-16bit"},      {"Label4", "16-16bit"},
    };
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(Find<QLabel>(dialog.get(), name)->text(), caption) << name;
    }
    EXPECT_EQ(button("Command1")->text(), "Calculate");
    EXPECT_EQ(button("Command2")->text(), "Close");
    EXPECT_TRUE(button("Command1")->isDefault());
    EXPECT_FALSE(button("Command2")->isDefault());

    for (const char* name : {"Text6", "Text7", "Text1", "Text2", "Text3"}) {
        // QFontInfo describes the font really in use, while QFont would only repeat what was asked
        // for.
        EXPECT_TRUE(QFontInfo(field(name)->font()).fixedPitch()) << name;
    }
    EXPECT_EQ(results(), (QStringList{"", "", ""}));
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        EXPECT_TRUE(field(name)->isReadOnly()) << name;
    }

    // Tab runs through the address fields and the buttons only.
    const char* order[] = {"Text6", "Text7", "Command1", "Command2", "Text6"};
    field("Text6")->setFocus();
    for (const char* name : order) {
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName(), name);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }

    // Both address fields take only hex digits, folded to upper case, up to 8.
    field("Text6")->clear();
    QTest::keyClicks(field("Text6"), "1g2h3a4b-5.67890");
    // Characters that are no hex digits are dropped singly and do not end the input; the ninth and
    // later digits are lost.
    EXPECT_EQ(field("Text6")->text(), "123A4B56");
    field("Text7")->clear();
    QTest::keyClicks(field("Text7"), "7 f'f%f");
    EXPECT_EQ(field("Text7")->text(), "7FFF");
}

struct OpeningCase {
    const char* name;
    const char* imageFirst;
    const char* imageLast;
    const char* storedFirst; // nullptr: key absent
    const char* storedLast;
    const char* shownFirst;
    const char* shownLast;
};
void PrintTo(const OpeningCase& row, std::ostream* os) {
    *os << row.name;
}

class SumDialogOpening : public SumDialog, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(SumDialogOpening, PrefillsFromStoreOrImageRange) {
    const OpeningCase& c = GetParam();
    // The test is on the pointer, so a null leaves the key absent while an empty string is stored
    // as such. Both must lead to the range of the image.
    if (c.storedFirst != nullptr) {
        settings.Write(keys::SUMfaddr, c.storedFirst);
    }
    if (c.storedLast != nullptr) {
        settings.Write(keys::SUMladdr, c.storedLast);
    }
    startWithRange(c.imageFirst, c.imageLast);
    open();
    EXPECT_EQ(addresses(), (QStringList{c.shownFirst, c.shownLast}));
    // Opening only fills in the addresses; no sum is computed until the user asks for it.
    EXPECT_EQ(results(), (QStringList{"", "", ""}));
}

// The last row mixes both sources: 7fff is shown in lower case and without padding, and the empty
// last address is replaced by 0007FFFF.
INSTANTIATE_TEST_SUITE_P(
    Rows, SumDialogOpening,
    ::testing::Values(OpeningCase{"empty_store", "00000000", "0007FFFF", nullptr, nullptr,
                                  "00000000", "0007FFFF"},
                      OpeningCase{"empty_store_other_image", "00010000", "0001FFFF", nullptr,
                                  nullptr, "00010000", "0001FFFF"},
                      // Shown as stored, neither checked nor completed; empty means absent.
                      OpeningCase{"stored_texts_as_stored", "00000000", "0007FFFF", "7fff", "",
                                  "7fff", "0007FFFF"}),
    test::RowName{});

TEST_F(SumDialog, OpensWithTheRangeANewBufferAddressWrote) {
    start();
    ASSERT_TRUE(setRangeThroughDialog("20000", "2ffff"));

    open();
    // The padded upper-case form of what was typed, and not the default range 00000000 to
    // 0007FFFF, shows that the dialog follows the new range.
    EXPECT_EQ(addresses(), (QStringList{"00020000", "0002FFFF"}));
}

struct SumCase {
    const char* first;
    const char* last;
    // Doubles as the expected address in the shared state, once it has been turned back into a
    // number.
    const char* shownFirst;
    const char* shownLast;
    QStringList results;
};

// One dialog for every row: it stays open for further ranges.
TEST_F(SumDialog, CalculatesRangesAndStaysOpen) {
    start();
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    // Only these four bytes differ from the FF that fills the rest of the image, which the last
    // row relies on.
    std::copy(std::begin(bytes), std::end(bytes), state.Buffer.At(0x1000));
    open();

    // Words are formed at even addresses, high byte first, and a byte missing at either end counts
    // as 0. 1000 to 1003 gives 1234 + 5678 = 68AC; starting at 1001 gives 0034 + 5678 = 56AC;
    // ending at 1002 gives 1234 + 5600 = 6834. For the whole image, 3FFFE words of FFFF add up to
    // 2 in 16 bits, and 68AC + 2 = 68AE.
    const SumCase rows[] = {
        {"1000", "1003", "00001000", "00001003", {"14", "0114", "68AC"}},
        {"1001", "1003", "00001001", "00001003", {"02", "0102", "56AC"}},
        {"1000", "1002", "00001000", "00001002", {"9C", "009C", "6834"}},
        {"1001", "1002", "00001001", "00001002", {"8A", "008A", "5634"}},
        // One byte: at an even address it is a word's high byte, at an odd one its low byte.
        {"1000", "1000", "00001000", "00001000", {"12", "0012", "1200"}},
        {"1001", "00001001", "00001001", "00001001", {"34", "0034", "0034"}},
        // The whole image: FF everywhere but the four bytes.
        {"0", "7ffff", "00000000", "0007FFFF", {"18", "FD18", "68AE"}},
    };
    for (const SumCase& row : rows) {
        SCOPED_TRACE(std::string(row.first) + ".." + row.last);
        enter(row.first, row.last);
        EXPECT_EQ(addresses(), (QStringList{row.shownFirst, row.shownLast}));
        EXPECT_EQ(results(), row.results);
        // A successful calculation also leaves its range in the shared state, not just in the
        // fields.
        EXPECT_EQ(state.SumFirstAddr, HexToAddress(row.shownFirst));
        EXPECT_EQ(state.SumLastAddr, HexToAddress(row.shownLast));
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join(", ");
    // Calculating must not store the addresses; that is left to closing the dialog.
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(SumDialog, CalculateRunsBusy) {
    start();
    open();
    // Set short on purpose, so that the padding to 00000000 can be seen in the busy paint below.
    // The last address keeps the end of the image.
    field("Text6")->setText("0");
    BusyProbe probe{button("Command1"), button("Command2"), field("Text6")};
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // The image is FF throughout. 80000 hex bytes of FF make 7F80000, whose low 16 bits are 0, and
    // 40000 hex words of FFFF leave 0 as well.
    EXPECT_EQ(results(), (QStringList{"00", "0000", "0000"}));
    // The missing busy mark on the last two entries shows that the pointer is restored before the
    // buttons are enabled.
    EXPECT_EQ(probe.changes, (QStringList{"Command1 off busy", "Command2 off busy", "Command1 on",
                                          "Command2 on"}));
    // Seen before the sums are computed: disabled buttons, the completed text.
    EXPECT_EQ(probe.sortedBusyPaints(),
              (QStringList{"Command1 off", "Command2 off", "Text6 '00000000'"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

struct FailureCase {
    const char* name;
    const char* imageFirst;
    const char* imageLast;
    const char* first;
    const char* last;
    const char* message;
    const char* shownFirst;
    const char* shownLast;
};
void PrintTo(const FailureCase& row, std::ostream* os) {
    *os << row.name;
}

class SumDialogFailure : public SumDialog, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SumDialogFailure, ReportsOneMessageAndKeepsTheResults) {
    const FailureCase& c = GetParam();
    startWithRange(c.imageFirst, c.imageLast);
    open();
    // Results of an earlier range, which a failed one must leave alone.
    enter(c.imageFirst, c.imageFirst);
    const QStringList earlier = results();
    // Both images begin at an even address and hold FF there, so the single byte is the high half
    // of a word: FF00. Results that are not empty are needed to tell kept ones from cleared ones.
    ASSERT_EQ(earlier, (QStringList{"FF", "00FF", "FF00"}));

    // Stays false when no message is reported, so a silent refusal fails the test too.
    bool restoredAtMessage = false;
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        restoredAtMessage =
            !e.pointerBusy && button("Command1")->isEnabled() && button("Command2")->isEnabled();
    };
    // The calculation before this one succeeded without a message, so the list checked next holds
    // only the text of this refusal.
    enter(c.first, c.last);
    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_TRUE(restoredAtMessage);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(addresses(), (QStringList{c.shownFirst, c.shownLast}));
    EXPECT_EQ(results(), earlier);
    EXPECT_TRUE(settings.writes.empty());
}

// Empty fields are refused first, with the texts left as typed. After that both addresses are
// padded and checked against the image, the first before the last, and only then against each
// other. So 10000 to ffff in the image 10000 to 1FFFF reports the last address, while 2000 to
// 1fff, both inside the image, reports the order. This dialog does not wrap round the end.
INSTANTIATE_TEST_SUITE_P(
    Rows, SumDialogFailure,
    ::testing::Values(FailureCase{"both_empty", "00000000", "0007FFFF", "", "",
                                  "First Address Error!", "", ""},
                      // Checked before either field is completed.
                      FailureCase{"last_empty", "00000000", "0007FFFF", "1000", "",
                                  "Last Address Error!", "1000", ""},
                      FailureCase{"first_and_last_above_image", "00000000", "0007FFFF", "80000",
                                  "80000", "First Address Error!", "00080000", "00080000"},
                      FailureCase{"first_below_image", "00010000", "0001FFFF", "ffff", "1ffff",
                                  "First Address Error!", "0000FFFF", "0001FFFF"},
                      FailureCase{"last_one_above_image", "00000000", "0007FFFF", "0", "80000",
                                  "Last Address Error!", "00000000", "00080000"},
                      // Also first above last: the range check of the last address comes first.
                      FailureCase{"last_below_image", "00010000", "0001FFFF", "10000", "ffff",
                                  "Last Address Error!", "00010000", "0000FFFF"},
                      FailureCase{"first_above_last", "00000000", "0007FFFF", "2000", "1fff",
                                  "Address Error!", "00002000", "00001FFF"}),
    test::RowName{});

// A pasted or stored address that is no hex text keeps its form and is
// refused where its field is checked against the image.
TEST_F(SumDialog, AddressThatIsNoHexTextIsRefusedByItsField) {
    start();
    open();
    const struct {
        const char* first;
        const char* last;
        const char* message;
        QStringList shown;
    } rows[] = {
        {"12G4", "7FFFF", "First Address Error!", {"12G4", "0007FFFF"}},
        {"0", "7FFF ", "Last Address Error!", {"00000000", "7FFF "}},
        {"123456789", "7FFFF", "First Address Error!", {"123456789", "0007FFFF"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        // The dialog stays open from row to row, so the message of the row before has to go first.
        messages.clear();
        // setText is not held to the filter, which is how the letter G, the trailing blank and the
        // ninth digit get into the fields.
        field("Text6")->setText(QString::fromLatin1(row.first));
        field("Text7")->setText(QString::fromLatin1(row.last));
        QTest::keyClick(field("Text7"), Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList{row.message});
        EXPECT_EQ(addresses(), row.shown);
        // No row succeeds in this dialog, so the results must still be as empty as on opening.
        EXPECT_EQ(results(), (QStringList{"", "", ""}));
    }
}

struct WayOutCase {
    const char* name;
    WayOut way;
    const char* first; // typed
    const char* last;
    bool calculate; // Enter before leaving
    // The expected writes in order, as section, key and text; an empty list means that leaving
    // must store nothing.
    std::vector<std::string> writes;
    // What the dialog shows when it is opened again, which checks that the written texts are also
    // the ones read back.
    const char* nextFirst;
    const char* nextLast;
};
void PrintTo(const WayOutCase& row, std::ostream* os) {
    *os << row.name;
}

class SumDialogWayOut : public SumDialog, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(SumDialogWayOut, StoresTheFieldsOnlyThroughClose) {
    const WayOutCase& c = GetParam();
    settings.Write(keys::SUMfaddr, "00000100");
    settings.Write(keys::SUMladdr, "00000200");
    // The two seed values above are recorded as writes too; dropping them leaves only what the
    // dialog itself writes. The stored values stay in place for it to read.
    settings.writes.clear();
    start();
    open();
    if (c.calculate) {
        enter(c.first, c.last);
        ASSERT_TRUE(messages.entries.empty()) << messages.texts().join(", ");
    } else {
        // Typed without Enter, so the fields keep their short form until the dialog is left.
        field("Text6")->clear();
        field("Text7")->clear();
        QTest::keyClicks(field("Text6"), QString::fromLatin1(c.first));
        QTest::keyClicks(field("Text7"), QString::fromLatin1(c.last));
    }
    leave(c.way, "Command2", "Text7"); // "Close" is the cancel button
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.writes, c.writes);

    // Opening again reads the settings afresh, so a way out that stored nothing brings back the
    // seed values 00000100 and 00000200.
    open();
    EXPECT_EQ(addresses(), (QStringList{c.nextFirst, c.nextLast}));
    EXPECT_EQ(results(), (QStringList{"", "", ""}));
}

// After a calculation Close stores the padded texts, without one it stores 12 as typed. An emptied
// field is stored empty, and the next opening then shows the end of the image, 0007FFFF. Escape
// stores like Close, while the close box drops the fields even after a successful calculation.
INSTANTIATE_TEST_SUITE_P(
    Rows, SumDialogWayOut,
    ::testing::Values(WayOutCase{"close_after_calculate",
                                 WayOut::CancelButton,
                                 "1000",
                                 "1003",
                                 true,
                                 {"Address/SUMfaddr=00001000", "Address/SUMladdr=00001003"},
                                 "00001000",
                                 "00001003"},
                      // Exactly as the fields stand: uncompleted, and empty.
                      WayOutCase{"close_uncompleted_and_empty",
                                 WayOut::CancelButton,
                                 "12",
                                 "",
                                 false,
                                 {"Address/SUMfaddr=12", "Address/SUMladdr="},
                                 "12",
                                 "0007FFFF"},
                      WayOutCase{"escape_presses_close",
                                 WayOut::Escape,
                                 "abc",
                                 "def",
                                 false,
                                 {"Address/SUMfaddr=ABC", "Address/SUMladdr=DEF"},
                                 "ABC",
                                 "DEF"},
                      WayOutCase{"close_box_after_calculate",
                                 WayOut::CloseBox,
                                 "1000",
                                 "1003",
                                 true,
                                 {},
                                 "00000100",
                                 "00000200"}),
    test::RowName{});

} // namespace
} // namespace quillon::uitest
