/*
 * Drives the block-fill dialog with simulated keys and clicks, then compares the image bytes, the
 * dump on screen, the messages and the written settings with what each test expects. A test starts
 * the main window first, takes a snapshot of the image if it needs a baseline, and only then opens
 * the dialog, which fills in its texts on opening. Tables of rows feed the opening, refusal and
 * fill tests. The last tests install a scripted runner for modal dialogs, so that a fill and the
 * sums over its result run through the buttons of the main window.
 */
#include "ui/dialogs/FrmStore.h"

#include "base/AddressText.h"
#include "support/BusyProbe.h"
#include "support/RowName.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/FrmSum.h"
#include "ui/widgets/ModalDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quillon::uitest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SetUp runs before each test and each table row, so every one of them begins with a fresh fixture
// object and an empty snapshot in before.
class StoreDialog : public ::testing::Test, public DialogFixture<ui::FrmStore> {
  protected:
    void SetUp() override { ClearStoredSettings(); }

    // The order first, last, data is the one the expected lists in the row tables use.
    QStringList fields() {
        return {field("Text1")->text(), field("Text2")->text(), field("Text3")->text()};
    }
    // Keys pass through the input filter of the field, while setText goes round it, so tests that
    // need a refused character or an overlong text call setText instead. The field is cleared
    // first because one that already holds its full number of digits takes no further key.
    void typeInto(const char* name, const char* keys) {
        field(name)->clear();
        QTest::keyClicks(field(name), QString::fromLatin1(keys));
    }
    // Types the three fields afresh, then presses Enter in the last one.
    void enter(const char* first, const char* last, const char* data) {
        typeInto("Text1", first);
        typeInto("Text2", last);
        typeInto("Text3", data);
        QTest::keyClick(field("Text3"), Qt::Key_Return);
    }

    // No byte FF and no two neighbours alike, so that any byte written by
    // mistake shows; and a dump on screen that a fill must take away.
    void prepareImage() {
        // The pattern counts 00 to FA and starts again, so offset 250 holds FA and offset 251
        // holds 00. Since 251 does not divide 256, equal offsets in neighbouring 256-byte blocks
        // differ too: offset 0 holds 00, offset 0x100 holds 05.
        for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
            state.Buffer.Bytes[i] = static_cast<std::uint8_t>(i % 251);
        }
        click("cmdedit");
        ASSERT_EQ(dumpLines().size(), 7);
        // Taken after the dump is on screen, so the snapshot is the state the dialog finds when it
        // opens.
        before = image();
    }
    // Returns a copy, so a later fill of the buffer cannot alter a snapshot taken earlier.
    Bytes image() {
        const std::uint8_t* p = state.Buffer.Bytes.data();
        return Bytes(p, p + state.Buffer.Size);
    }
    // Needs prepareImage to have run in the same test: it compares with the snapshot and expects
    // the seven dump lines and the two paging buttons that step left behind. It also expects no
    // setting written since the start of the test.
    void expectNothingChanged() {
        EXPECT_TRUE(image() == before) << "the image changed";
        EXPECT_TRUE(settings.writes.empty());
        EXPECT_EQ(dumpLines().size(), 7);
        EXPECT_TRUE(child<QPushButton>("cmdeditplus")->isEnabled());
        EXPECT_TRUE(child<QPushButton>("cmdeditminus")->isEnabled());
    }

    // Set by prepareImage; the fill tests copy it and overwrite the filled range to get the image
    // they expect.
    Bytes before;
};

TEST_F(StoreDialog, ControlsNamesCaptionsAndFocusOrder) {
    start();
    open();
    EXPECT_EQ(dialog->objectName(), "frmstore");
    EXPECT_EQ(dialog->windowTitle(), "Block Store");
    const std::pair<const char*, const char*> labels[] = {
        {"Label2", "FirstAddress"}, {"Label3", "LastAddress"}, {"Label4", "Data"}};
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(Find<QLabel>(dialog.get(), name)->text(), caption) << name;
    }
    EXPECT_EQ(button("Command2")->text(), "Store");
    EXPECT_EQ(button("Command1")->text(), "Cancel");
    EXPECT_TRUE(button("Command2")->isDefault());
    EXPECT_FALSE(button("Command1")->isDefault());

    // Text1 stands at both ends to show that Tab wraps from the last button back to the first
    // field. Each name is checked before Tab is pressed, so the first entry checks the focus set
    // by hand.
    const char* order[] = {"Text1", "Text2", "Text3", "Command2", "Command1", "Text1"};
    field("Text1")->setFocus();
    for (const char* name : order) {
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName(), name);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }

    // Addresses take up to 8 hex digits, the data byte up to 2.
    typeInto("Text1", "1g2h3a4b-5.67890");
    // The filter drops g, h, the minus and the dot one by one, folds a and b to upper case, and
    // stops after eight digits, so 7890 at the end is lost.
    EXPECT_EQ(field("Text1")->text(), "123A4B56");
    typeInto("Text2", "7 f'f%f");
    EXPECT_EQ(field("Text2")->text(), "7FFF");
    typeInto("Text3", "abc");
    EXPECT_EQ(field("Text3")->text(), "AB");
}

// Opened with its first field selected, the user types the range and the
// byte over the full fields, Tab between them, and Enter: exactly what was
// typed is filled, not the old values the full fields held.
TEST_F(StoreDialog, TypedOverTheSelectedFullFieldsFillsWhatWasTyped) {
    start();
    prepareImage();
    open();
    dialog->activateWindow();
    // Keyboard focus belongs to the active window, so the checks of focus and selection below
    // would depend on timing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_EQ(field("Text1")->text(), "00000000");
    ASSERT_EQ(field("Text2")->text(), "0007FFFF");
    ASSERT_EQ(dialog->focusWidget(), field("Text1"));
    // This selection is what makes the first key replace the old text. In a full field with
    // nothing selected the typed digits would be refused and 00000000 would stay.
    ASSERT_EQ(field("Text1")->selectedText(), "00000000");
    // Asks for the focus widget at each call, so the keys go where Tab has really moved, not to a
    // field looked up by name. Nothing is cleared here, unlike in typeInto.
    const auto keys = [&](const QString& text) { QTest::keyClicks(dialog->focusWidget(), text); };
    keys(QStringLiteral("3E200"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    keys(QStringLiteral("3E20F"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    keys(QStringLiteral("55"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);

    EXPECT_EQ(messages.texts(), QStringList{"Block Store Complete!"});
    Bytes expected = before;
    // The end of std::fill is exclusive, hence 0x3E210 for the last address 3E20F: sixteen bytes.
    // Addresses serve as offsets because this image begins at 0.
    std::fill(expected.begin() + 0x3E200, expected.begin() + 0x3E210, 0x55);
    EXPECT_TRUE(image() == expected) << "not 0003E200-0003E20F alone filled with 55";
}

struct OpeningCase {
    const char* name;
    const char* imageFirst;
    const char* imageLast;
    const char* storedFirst; // nullptr: key absent
    const char* storedLast;
    const char* storedData;
    // Expected texts of the three fields, in the order fields() returns them.
    QStringList shown;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row name with a
// failure; without it the row would appear as a dump of raw bytes.
void PrintTo(const OpeningCase& row, std::ostream* os) {
    *os << row.name;
}

// A class of its own gives this test its own row type while it keeps the helpers of StoreDialog.
class StoreDialogOpening : public StoreDialog, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(StoreDialogOpening, PrefillsFromStoreOrDefaults) {
    const OpeningCase& c = GetParam();
    const std::pair<SettingKey, const char*> stored[] = {{keys::storefaddr, c.storedFirst},
                                                         {keys::storeladdr, c.storedLast},
                                                         {keys::storedata, c.storedData}};
    for (const auto& [key, value] : stored) {
        // A null pointer leaves the key absent, while an empty string is written as an empty
        // value. The rows need both cases, so the test must be on the pointer and not on the text.
        if (value != nullptr) {
            settings.Write(key, value);
        }
    }
    // The settings have to be in place before open(), since the dialog is only looked at as it
    // stands after opening.
    startWithRange(c.imageFirst, c.imageLast);
    open();
    EXPECT_EQ(fields(), c.shown);
}

// In the last row the stored 7fff stays in lower case and is not padded to eight digits, the empty
// last address gives way to the end of the image, 0007FFFF, and A stays a single digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreDialogOpening,
    ::testing::Values(OpeningCase{"empty_store",
                                  "00000000",
                                  "0007FFFF",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  {"00000000", "0007FFFF", "00"}},
                      OpeningCase{"empty_store_other_image",
                                  "00010000",
                                  "0001FFFF",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  {"00010000", "0001FFFF", "00"}},
                      // Shown as stored, unchecked; an empty text counts as absent.
                      OpeningCase{"stored_texts_as_stored",
                                  "00000000",
                                  "0007FFFF",
                                  "7fff",
                                  "",
                                  "A",
                                  {"7fff", "0007FFFF", "A"}}),
    test::RowName{});

TEST_F(StoreDialog, OpensWithTheRangeAndFillByteANewBufferAddressWrote) {
    start();
    ASSERT_TRUE(setRangeThroughDialog("20000", "2ffff"));

    open();
    // The typed 20000 and 2ffff come back padded and in upper case. The data byte 10 differs from
    // the 00 shown with an empty store, so this result cannot be mistaken for the defaults.
    EXPECT_EQ(fields(), (QStringList{"00020000", "0002FFFF", "10"}));
}

struct FailureCase {
    const char* name;
    const char* first;
    const char* last;
    const char* data;
    bool pasteData; // put in as a paste from the context menu would, unfiltered
    const char* message;
    // Field texts after the refusal. They also tell how far the checks got: addresses still short
    // mean the input was refused before they were padded.
    QStringList shown;
};
void PrintTo(const FailureCase& row, std::ostream* os) {
    *os << row.name;
}

class StoreDialogFailure : public StoreDialog, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StoreDialogFailure, ReportsOneMessageAndChangesNothing) {
    const FailureCase& c = GetParam();
    start();
    prepareImage();
    open();
    // Starts false, so the test also fails if no message arrives at all. The handler runs while
    // the message is being reported, which is the only moment at which pointer and buttons can be
    // checked for having been restored first.
    bool restoredAtMessage = false;
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        restoredAtMessage =
            !e.pointerBusy && button("Command1")->isEnabled() && button("Command2")->isEnabled();
    };
    typeInto("Text1", c.first);
    typeInto("Text2", c.last);
    if (c.pasteData) {
        // setText is not held to the filter, so texts such as 1G or three digits reach the check
        // made on Enter.
        field("Text3")->setText(QString::fromLatin1(c.data));
    } else {
        typeInto("Text3", c.data);
    }
    QTest::keyClick(field("Text3"), Qt::Key_Return);

    EXPECT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_TRUE(restoredAtMessage);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fields(), c.shown);
    expectNothingChanged();
}

// The rows fix the order of the checks: first address empty, last address empty, data byte, then
// the range. With 80000, 0 and -1 the data error wins and the addresses stay unpadded. With 80000,
// 1000 and 5a they are padded to 00080000 and 00001000 before the range check refuses them. That
// row also shows that a first address above the last does not count as a wrap when it lies outside
// the image.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreDialogFailure,
    ::testing::Values(
        FailureCase{"all_empty", "", "", "", false, "First Address Error!", {"", "", ""}},
        FailureCase{"last_empty", "1000", "", "", false, "Last Address Error!", {"1000", "", ""}},
        // Checked before the addresses are completed.
        FailureCase{"data_empty", "1000", "2000", "", false, "Data Error!", {"1000", "2000", ""}},
        FailureCase{"data_pasted_three_digits",
                    "1000",
                    "2000",
                    "123",
                    true,
                    "Data Error!",
                    {"1000", "2000", "123"}},
        FailureCase{"data_pasted_not_hex",
                    "1000",
                    "2000",
                    "1G",
                    true,
                    "Data Error!",
                    {"1000", "2000", "1G"}},
        FailureCase{"data_pasted_with_blank",
                    "1000",
                    "2000",
                    " A",
                    true,
                    "Data Error!",
                    {"1000", "2000", " A"}},
        // The data byte is checked before the range.
        FailureCase{"data_bad_and_first_outside",
                    "80000",
                    "0",
                    "-1",
                    true,
                    "Data Error!",
                    {"80000", "0", "-1"}},
        FailureCase{"first_outside_image",
                    "80000",
                    "1000",
                    "5a",
                    false,
                    "Address Error",
                    {"00080000", "00001000", "5A"}},
        FailureCase{"last_one_above_image",
                    "0",
                    "80000",
                    "5a",
                    false,
                    "Address Error",
                    {"00000000", "00080000", "5A"}}),
    test::RowName{});

// A pasted or stored address that is no hex text keeps its form and is
// refused as an address outside the image.
TEST_F(StoreDialog, AddressThatIsNoHexTextIsRefusedAsOutsideTheImage) {
    start();
    prepareImage();
    open();
    const struct {
        const char* first;
        const char* last;
        QStringList shown;
    } rows[] = {
        {"12G4", "7FFFF", {"12G4", "0007FFFF", "00"}},
        {"0", "-1", {"00000000", "-1", "00"}},
        {"0", "123456789", {"00000000", "123456789", "00"}},
    };
    // One dialog serves all rows, since a refusal leaves it open; the three fields are therefore
    // set again each time.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.last);
        // Without this the message of the previous row would still be in the list, and the
        // comparison with a single text would fail.
        messages.clear();
        field("Text1")->setText(QString::fromLatin1(row.first));
        field("Text2")->setText(QString::fromLatin1(row.last));
        // A valid data byte is needed to get past the data check, which comes before the range
        // check under test.
        field("Text3")->setText(QStringLiteral("00"));
        QTest::keyClick(field("Text3"), Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList{"Address Error"});
        // A valid address beside a bad one is still padded: 7FFFF turns into 0007FFFF while 12G4
        // keeps its form.
        EXPECT_EQ(fields(), row.shown);
        expectNothingChanged();
    }
}

struct FillCase {
    const char* name;
    const char* imageFirst;
    const char* imageLast;
    const char* first;
    const char* last;
    const char* data;
    // The byte expected in the image, given apart from the typed text because one digit such as a
    // stands for 0x0A.
    std::uint8_t value;
    // Serves three checks: the texts painted while busy, the texts left in the fields, and the
    // texts written to the settings.
    QStringList shown;
    // Both ends are inclusive and are addresses, not offsets. A fill that wraps needs two pairs,
    // one up to the end of the image and one from its start.
    std::vector<std::pair<std::int64_t, std::int64_t>> filled; // address ranges
};
void PrintTo(const FillCase& row, std::ostream* os) {
    *os << row.name;
}

class StoreDialogFill : public StoreDialog, public ::testing::WithParamInterface<FillCase> {};

TEST_P(StoreDialogFill, FillsExactlyTheRangeReportsAndStores) {
    const FillCase& c = GetParam();
    startWithRange(c.imageFirst, c.imageLast);
    prepareImage();
    open();
    bool restoredAtMessage = false;
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        // The settings must still be empty here, which fixes the order: the message is reported
        // before the three texts are stored.
        restoredAtMessage = !e.pointerBusy && button("Command1")->isEnabled() &&
                            button("Command2")->isEnabled() && settings.writes.empty();
    };
    // Built after open(), because it watches widgets of the dialog that is open now, and before
    // enter(), so that it sees the first change.
    BusyProbe probe{button("Command1"), button("Command2"), field("Text1"), field("Text2")};
    enter(c.first, c.last, c.data);

    EXPECT_EQ(messages.texts(), QStringList{"Block Store Complete!"});
    EXPECT_TRUE(restoredAtMessage);
    // The off entries carry the busy mark and the on entries do not, so the pointer is busy before
    // the buttons go off and is normal again before they come back on.
    EXPECT_EQ(probe.changes, (QStringList{"Command1 off busy", "Command2 off busy", "Command1 on",
                                          "Command2 on"}));
    // Seen before the fill runs: disabled buttons and the completed addresses.
    EXPECT_EQ(probe.sortedBusyPaints(),
              (QStringList{"Command1 off", "Command2 off", "Text1 '" + c.shown[0] + "'",
                           "Text2 '" + c.shown[1] + "'"}));
    // A null override cursor means that each cursor pushed during the fill has been popped again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Bytes expected = before;
    for (const auto& [from, to] : c.filled) {
        for (std::int64_t a = from; a <= to; ++a) {
            // Subtracting the first address turns an address into an offset: in the image that
            // begins at 10000, address 18000 is byte 0x8000.
            expected[static_cast<std::size_t>(a - state.Buffer.First)] = c.value;
        }
    }
    EXPECT_TRUE(image() == expected) << "bytes outside the range changed or inside it not set";

    // The dump from prepareImage showed the old bytes, so a fill takes it away and turns off both
    // paging buttons with it.
    EXPECT_TRUE(dumpLines().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());
    EXPECT_EQ(fields(), c.shown);
    // Compares the whole list, so an extra write or another order fails as well. The data text is
    // stored as it stands in the field, A and not 0A.
    EXPECT_EQ(settings.writes, (std::vector<std::string>{
                                   "Address/storefaddr=" + c.shown[0].toStdString(),
                                   "Address/storeladdr=" + c.shown[1].toStdString(),
                                   "Address/storedata=" + c.shown[2].toStdString(),
                               }));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// With a first address above the last, the fill runs to the end of the image and goes on from its
// start. 18000 to 11000 in the image 10000 to 1FFFF fills 18000 to 1FFFF and then 10000 to 11000.
// 10001 to 10000 leaves no gap, so the two pieces join into the whole image.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreDialogFill,
    ::testing::Values(FillCase{"range",
                               "00000000",
                               "0007FFFF",
                               "1000",
                               "10ff",
                               "5a",
                               0x5A,
                               {"00001000", "000010FF", "5A"},
                               {{0x1000, 0x10FF}}},
                      FillCase{"one_byte",
                               "00000000",
                               "0007FFFF",
                               "1234",
                               "1234",
                               "FF",
                               0xFF,
                               {"00001234", "00001234", "FF"},
                               {{0x1234, 0x1234}}},
                      // One digit is the byte 0A; the field and the key keep "A".
                      FillCase{"wrap_default_image",
                               "00000000",
                               "0007FFFF",
                               "70000",
                               "ffff",
                               "a",
                               0x0A,
                               {"00070000", "0000FFFF", "A"},
                               {{0x70000, 0x7FFFF}, {0, 0xFFFF}}},
                      FillCase{"wrap_other_image",
                               "00010000",
                               "0001FFFF",
                               "18000",
                               "11000",
                               "C3",
                               0xC3,
                               {"00018000", "00011000", "C3"},
                               {{0x18000, 0x1FFFF}, {0x10000, 0x11000}}},
                      // First just above last: the wrap covers the whole image.
                      FillCase{"wrap_whole_image",
                               "00010000",
                               "0001FFFF",
                               "10001",
                               "10000",
                               "0",
                               0x00,
                               {"00010001", "00010000", "0"},
                               {{0x10000, 0x1FFFF}}}),
    test::RowName{});

TEST_F(StoreDialog, CancelEscapeAndCloseBoxChangeNothing) {
    start();
    prepareImage();
    // The image is prepared once for all three ways, so a change made by one of them would show in
    // its own pass and in those after it.
    for (const WayOut way : {WayOut::CancelButton, WayOut::Escape, WayOut::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        open();
        // These are valid inputs that Enter would accept, so a way out that filled by mistake
        // would change the image.
        typeInto("Text1", "1000");
        typeInto("Text2", "2000");
        typeInto("Text3", "5A");
        leave(way, "Command1", "Text3");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(messages.entries.empty());
        expectNothingChanged();
    }
}

// Drives whichever dialog the main window opens with the keys given for it.
struct DialogScript {
    const char* dialogName;
    std::vector<std::pair<const char*, const char*>> fields; // name, keys
    const char* lastField;                                   // Enter is pressed here
};

// The returned function keeps references to both vectors, so they must outlive the runner that
// holds it; the tests declare them before the ScopedModalRunner for that reason. One script is
// used up per dialog opened, in order.
ui::ModalRunner ScriptedRunner(std::vector<DialogScript>& scripts,
                               std::vector<QStringList>& results) {
    return [&scripts, &results](QDialog& opened) {
        EXPECT_FALSE(scripts.empty()) << "unexpected dialog " << opened.objectName();
        // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned.
        // This check keeps front() from being called on an empty vector; 0 is the value of
        // QDialog::Rejected.
        if (scripts.empty()) {
            return 0;
        }
        // Copied before the erase, which would otherwise destroy the script still in use.
        const DialogScript script = scripts.front();
        scripts.erase(scripts.begin());
        EXPECT_EQ(opened.objectName(), script.dialogName);
        // The dialog is shown without a modal loop of its own, so the keys can be sent from here,
        // one after the other.
        opened.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&opened));
        // An empty list leaves the texts the dialog opened with and goes straight to Enter.
        for (const auto& [name, keys] : script.fields) {
            Find<QLineEdit>(&opened, name)->clear();
            QTest::keyClicks(Find<QLineEdit>(&opened, name), QString::fromLatin1(keys));
        }
        QTest::keyClick(Find<QLineEdit>(&opened, script.lastField), Qt::Key_Return);
        // The sums have to be read here, while the dialog still exists for the caller.
        if (opened.objectName() == "frmsum") {
            results.push_back({Find<QLineEdit>(&opened, "Text1")->text(),
                               Find<QLineEdit>(&opened, "Text2")->text(),
                               Find<QLineEdit>(&opened, "Text3")->text()});
        }
        return opened.result();
    };
}

TEST_F(StoreDialog, FillThenSumOfTheFilledRange) {
    start();
    std::vector<DialogScript> scripts = {
        {"frmstore", {{"Text1", "1000"}, {"Text2", "1002"}, {"Text3", "7"}}, "Text3"},
        {"frmsum", {{"Text6", "1000"}, {"Text7", "1002"}}, "Text7"},
        // One byte more: an untouched FF at an odd address.
        {"frmsum", {{"Text6", "1000"}, {"Text7", "1003"}}, "Text7"},
    };
    std::vector<QStringList> results;
    ui::ScopedModalRunner runner(ScriptedRunner(scripts, results));
    click("cmdblstore");
    click("cmdbufsum");
    click("cmdbufsum");

    // An empty list proves that each click opened its dialog; the runner itself reports only one
    // dialog too many.
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(messages.texts(), QStringList{"Block Store Complete!"});
    ASSERT_EQ(results.size(), 2U);
    // Three bytes of 07 add up to 15 hex. As words they are 0707 and, with the missing low byte
    // taken as 0, 0700, together 0E07. The next line adds FF: 114 in bytes, and 0707 + 07FF = 0F06
    // in words.
    EXPECT_EQ(results[0], (QStringList{"15", "0015", "0E07"}));
    EXPECT_EQ(results[1], (QStringList{"14", "0114", "0F06"}));
}

// The largest image: one fill of all of it (around its end) and one SUM.
TEST_F(StoreDialog, LargestImageFillAndSum) {
    start();
    // The range 0 to 7FFFFFFE is 7FFFFFFF bytes, the greatest count a signed 32-bit number can
    // hold. A system that cannot provide them skips the test and does not fail it.
    if (!CreateImage(state.Buffer, 0, 0x7FFFFFFE)) {
        GTEST_SKIP() << "this system cannot give a 2 GiB image";
    }
    // The image was replaced directly in the shared state, so the window has to be given the new
    // range as well; the sum dialog below opens on it.
    window->setBufferRange("00000000", "7FFFFFFE");

    std::vector<DialogScript> scripts = {
        {"frmstore", {{"Text1", "40000000"}, {"Text2", "3FFFFFFF"}, {"Text3", "2"}}, "Text3"},
        {"frmsum", {}, "Text7"}, // opens on the image range
    };
    std::vector<QStringList> results;
    ui::ScopedModalRunner runner(ScriptedRunner(scripts, results));
    click("cmdblstore");
    click("cmdbufsum");

    EXPECT_EQ(messages.texts(), QStringList{"Block Store Complete!"});
    // These are the four ends of the two pieces, 40000000 to 7FFFFFFE and 0 to 3FFFFFFF, where a
    // wrong bound would show first. Comparing the whole image would need a second one of the same
    // size.
    for (const std::int64_t a : {0x0LL, 0x3FFFFFFFLL, 0x40000000LL, 0x7FFFFFFELL}) {
        EXPECT_EQ(state.Buffer.Bytes[a], 0x02) << a;
    }
    // 7FFFFFFF bytes of 2: 40000000 at even addresses, 3FFFFFFF at odd ones.
    ASSERT_EQ(results.size(), 1U);
    // The byte total is 7FFFFFFF * 2 = FFFFFFFE, cut to FE and FFFE. In the word sum the high
    // bytes add 40000000 * 200 hex, whose low 16 bits are 0, and the low bytes add 7FFFFFFE, which
    // again leaves FFFE.
    EXPECT_EQ(results[0], (QStringList{"FE", "FFFE", "FFFE"}));
    EXPECT_EQ(state.SumLastAddr, 0x7FFFFFFE);
}

} // namespace
} // namespace quillon::uitest
