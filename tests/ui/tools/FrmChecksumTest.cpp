/*
 * Drives the real checksum dialog with key presses, clicks and combo choices, then reads back its
 * fields, its messages, the stored settings and the image bytes. The base fixture starts the
 * program and opens the dialog; a test normally fills the image between those two steps, and the
 * derived fixtures run the same steps over tables of cases. Nine known bytes at address 0 give
 * results that can be checked against published values. The rest of the image is FF, which shows
 * where a store stopped. Settings are cleared before each test, since the dialog opens on what an
 * earlier Close remembered.
 */
#include "ui/tools/FrmChecksum.h"

#include "support/BusyProbe.h"
#include "support/RowName.h"
#include "support/UiTestHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::uitest {
namespace {

class ChecksumDialog : public ::testing::Test, public DialogFixture<ui::FrmChecksum> {
  protected:
    // Only clears the settings. start() is left to the test, because some write to the image first
    // and one starts the program twice.
    void SetUp() override { ClearStoredSettings(); }

    // "123456789" at 00000000, the catalogue's check input.
    void startWithCheckBytes() {
        start();
        const std::string check = "123456789";
        // Nine bytes land on 00000000 to 00000008. Addresses are inclusive, so the range typed as
        // "0" and "8" covers exactly these bytes.
        std::copy(check.begin(), check.end(), state.Buffer.At(0));
    }
    QComboBox* combo(const char* name) { return Find<QComboBox>(dialog.get(), name); }
    QCheckBox* check(const char* name) { return Find<QCheckBox>(dialog.get(), name); }
    // Types through key events, because QLineEdit::setText would pass by a validator. With an
    // empty text only the clear() takes effect, which is how the refusal rows leave an address
    // blank.
    void set(const char* name, const char* text) {
        field(name)->clear();
        QTest::keyClicks(field(name), QString::fromLatin1(text));
    }
    void choose(const char* algorithm) {
        // findText gives -1 for a name not in the list, and setCurrentIndex(-1) then deselects
        // instead of failing here. A misspelt name therefore shows up only in a later expectation.
        combo("Combo1")->setCurrentIndex(combo("Combo1")->findText(QString::fromLatin1(algorithm)));
    }
    // The range typed afresh, then Enter in the last address field.
    void enter(const char* first, const char* last) {
        set("Text1", first);
        set("Text2", last);
        // The line edit passes Return on to the dialog, which presses its default button,
        // Command1. This stands for a click on Calculate, or on Calculate and Store when the tick
        // is on.
        QTest::keyClick(field("Text2"), Qt::Key_Return);
    }
    QString result() { return field("Text7")->text(); }
    // Returns a copy, so a snapshot taken before an action can be compared with the image
    // afterwards. The caller keeps address + n within the image.
    std::vector<std::uint8_t> bytes(std::int64_t address, int n) {
        return std::vector<std::uint8_t>(state.Buffer.At(address), state.Buffer.At(address) + n);
    }
};

TEST_F(ChecksumDialog, ControlsAndTheirFirstState) {
    start();
    open();
    EXPECT_EQ(dialog->objectName(), "frmchecksum");
    EXPECT_EQ(dialog->windowTitle(), "Checksum");
    const std::pair<const char*, const char*> frames[] = {
        {"Frame1", "Address Set up"}, {"Frame2", "Algorithm"}, {"Frame3", "CUSTOM"},
        {"Frame4", "Result"},         {"Frame5", "Store"},
    };
    for (const auto& [name, title] : frames) {
        EXPECT_EQ(Find<QGroupBox>(dialog.get(), name)->title(), title) << name;
    }
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "FirstAddress"}, {"Label2", "LastAddress"}, {"Label3", "Width"},
        {"Label4", "Poly"},         {"Label5", "Init"},        {"Label6", "XorOut"},
        {"Label7", "Address"},      {"Label8", "Byte Order"},
    };
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(Find<QLabel>(dialog.get(), name)->text(), caption) << name;
    }
    EXPECT_EQ(check("Check1")->text(), "RefIn");
    EXPECT_EQ(check("Check2")->text(), "RefOut");
    EXPECT_EQ(check("Check3")->text(), "Store into image");
    EXPECT_EQ(button("Command1")->text(), "Calculate");
    EXPECT_EQ(button("Command2")->text(), "Close");
    EXPECT_TRUE(button("Command1")->isDefault());
    EXPECT_FALSE(button("Command2")->isDefault());

    // Every name, then CUSTOM; CRC-32 at first, the image range, no store.
    QStringList names;
    for (int i = 0; i < combo("Combo1")->count(); ++i) {
        names << combo("Combo1")->itemText(i);
    }
    // The count includes CUSTOM, so the last index is 27 and MD5 is expected at 26. A missing name
    // cannot slip through the neighbour check below: if both were absent it would compare -1 with
    // 0.
    EXPECT_EQ(names.size(), 28);
    EXPECT_EQ(names.first(), "CRC-8/SMBUS");
    EXPECT_EQ(names.last(), "CUSTOM");
    // The digests after the SUMs, before CUSTOM.
    EXPECT_EQ(names.indexOf("SHA-1"), names.indexOf("16-16SUM") + 1);
    EXPECT_EQ(names.indexOf("MD5"), names.size() - 2);
    EXPECT_TRUE(names.contains("CRC-32/STM32"));
    EXPECT_EQ(combo("Combo1")->currentText(), "CRC-32/ISO-HDLC");
    EXPECT_EQ(field("Text1")->text(), "00000000");
    // The default image is 0x80000 bytes, so its last address is 0007FFFF. The refusal rows use
    // 80000 as the first address outside it.
    EXPECT_EQ(field("Text2")->text(), "0007FFFF");
    EXPECT_FALSE(Find<QGroupBox>(dialog.get(), "Frame3")->isEnabled());
    EXPECT_FALSE(check("Check3")->isChecked());
    EXPECT_FALSE(field("Text8")->isEnabled());
    EXPECT_FALSE(combo("Combo2")->isEnabled());
    EXPECT_EQ(combo("Combo2")->currentText(), "Little Endian");
    EXPECT_TRUE(field("Text7")->isReadOnly());
    EXPECT_EQ(result(), "");
    for (const char* name : {"Text1", "Text2", "Text7", "Text8"}) {
        // QFontInfo reports the font really in use, whereas QFont would only repeat what was asked
        // for.
        EXPECT_TRUE(QFontInfo(field(name)->font()).fixedPitch()) << name;
    }

    // A named algorithm leaves the CUSTOM fields empty; CUSTOM enables them
    // with their own values (CRC-32's at first). The tick enables the
    // store's fields and the default button says it stores.
    for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
        EXPECT_EQ(field(name)->text(), "") << name;
    }
    EXPECT_FALSE(check("Check1")->isChecked());
    choose("CUSTOM");
    EXPECT_TRUE(Find<QGroupBox>(dialog.get(), "Frame3")->isEnabled());
    EXPECT_EQ(field("Text3")->text(), "32");
    EXPECT_EQ(field("Text4")->text(), "04C11DB7");
    EXPECT_EQ(field("Text5")->text(), "FFFFFFFF");
    EXPECT_EQ(field("Text6")->text(), "FFFFFFFF");
    EXPECT_TRUE(check("Check1")->isChecked());
    EXPECT_TRUE(check("Check2")->isChecked());
    check("Check3")->setChecked(true);
    EXPECT_TRUE(field("Text8")->isEnabled());
    EXPECT_TRUE(combo("Combo2")->isEnabled());
    EXPECT_EQ(button("Command1")->text(), "Calculate and Store");
    EXPECT_TRUE(button("Command1")->isDefault());

    // Key filters: addresses 8 hex digits, values 16, the width 2 decimal digits.
    set("Text8", "1g2h3a4b-5.67890");
    // The letters g and h, the dash and the dot are dropped, leaving 1 2 3 a 4 b 5 6. The field is
    // then full, so 7890 is refused, and the letters are shown in upper case.
    EXPECT_EQ(field("Text8")->text(), "123A4B56");
    set("Text4", "04c11db7x04c11db7ff");
    // The x is dropped, the two groups of eight fill the 16 places and the final ff no longer
    // fits.
    EXPECT_EQ(field("Text4")->text(), "04C11DB704C11DB7");
    set("Text3", "6a45");
    // The a is not a decimal digit, so 6 and 4 fill the two places and the 5 is refused.
    EXPECT_EQ(field("Text3")->text(), "64");

    check("Check3")->setChecked(false);
    EXPECT_EQ(button("Command1")->text(), "Calculate");
}

// One dialog for every row: it stays open, shows each value, stores nothing.
TEST_F(ChecksumDialog, CalculatesAndStaysOpen) {
    startWithCheckBytes();
    open();
    // The sums can be followed by hand. The bytes 31 to 39 add up to 477, which is 01DD for
    // 8-16SUM, and 1 + 477 gives the low half 01DE of ADLER-32. 16-16SUM adds high byte first:
    // 3132 + 3334 + 3536 + 3738 + 3900 = 109D4, where the odd last byte is padded with zero and
    // the carry is dropped, leaving 09D4.
    const std::pair<const char*, const char*> rows[] = {
        {"CRC-32/ISO-HDLC", "CBF43926"},
        {"CRC-16/IBM-3740", "29B1"},
        {"CRC-64/XZ", "995DC9BBDF1939FA"},
        {"ADLER-32", "091E01DE"},
        {"8-16SUM", "01DD"},
        {"16-16SUM", "09D4"},
    };
    for (const auto& [algorithm, value] : rows) {
        // The dialog is shared by all rows, but choosing another algorithm empties the result, so
        // a value left by the previous row cannot pass for this one.
        choose(algorithm);
        enter("0", "8");
        EXPECT_EQ(result(), value) << algorithm;
    }
    // Calculating rewrites the typed addresses with eight digits: "0" and "8" come back padded.
    EXPECT_EQ(field("Text1")->text(), "00000000");
    EXPECT_EQ(field("Text2")->text(), "00000008");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join(", ");
    // Calculating alone remembers nothing; the settings are written by Close.
    EXPECT_TRUE(settings.writes.empty());

    // Tab from the algorithm reaches the result (the CUSTOM fields are off)
    // and selects it; Ctrl+C copies it; Tab goes on to the store's tick.
    combo("Combo1")->setFocus();
    QTest::keyClick(combo("Combo1"), Qt::Key_Tab);
    // An assertion, since the selection, copy and Tab checks below mean nothing if the focus is
    // elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), field("Text7"));
    EXPECT_EQ(field("Text7")->selectedText(), "09D4");
    QTest::keyClick(field("Text7"), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "09D4");
    EXPECT_EQ(result(), "09D4") << "read-only";
    QTest::keyClick(field("Text7"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), check("Check3"));
}

// Every change that would give another value empties the result.
TEST_F(ChecksumDialog, ResultClearsWhenWhatItWasComputedForChanges) {
    startWithCheckBytes();
    // Each entry is a single edit, run after a value has been shown. Backspace in the first
    // address leaves seven zeros, still address 0, so the edit itself empties the result without
    // any comparison of values.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"algorithm", [&] { choose("CRC-16/IBM-3740"); }},
        {"first address", [&] { QTest::keyClick(field("Text1"), Qt::Key_Backspace); }},
        {"last address", [&] { set("Text2", "7"); }},
        {"width", [&] { set("Text3", "16"); }},
        {"poly", [&] { QTest::keyClicks(field("Text4"), "1"); }},
        {"init", [&] { set("Text5", "0"); }},
        {"xorout", [&] { set("Text6", "0"); }},
        {"refin", [&] { check("Check1")->click(); }},
        {"refout", [&] { check("Check2")->click(); }},
    };
    for (const auto& [what, change] : changes) {
        // Every round opens the dialog afresh. No Close came before it, so the edit of the last
        // round was not remembered and CUSTOM again has its CRC-32 parameters.
        open();
        choose("CUSTOM");
        enter("0", "8");
        // Proves there was a value to lose; without it the check after change() would also pass if
        // nothing had been calculated.
        ASSERT_EQ(result(), "CBF43926") << what;
        change();
        EXPECT_EQ(result(), "") << what;
    }
    // The store's fields change where the value goes, not the value.
    choose("CRC-32/ISO-HDLC");
    enter("0", "8");
    check("Check3")->setChecked(true);
    set("Text8", "100");
    // Index 1 is Big Endian, the entry that is not selected at first.
    combo("Combo2")->setCurrentIndex(1);
    EXPECT_EQ(result(), "CBF43926");
}

// What was typed for CUSTOM is kept while another algorithm is chosen,
// shown again with CUSTOM, and remembered by Close either way.
TEST_F(ChecksumDialog, CustomFieldsComeBackWithCustom) {
    startWithCheckBytes();
    open();
    choose("CUSTOM");
    set("Text3", "5");
    set("Text4", "05");
    set("Text5", "1F");
    set("Text6", "1F");
    // Leaves the two ticks different, so the return to CUSTOM shows that each is kept separately.
    check("Check2")->setChecked(false);
    choose("ADLER-32");
    EXPECT_FALSE(Find<QGroupBox>(dialog.get(), "Frame3")->isEnabled());
    for (const char* name : {"Text3", "Text4", "Text5", "Text6"}) {
        EXPECT_EQ(field(name)->text(), "") << name;
    }
    EXPECT_FALSE(check("Check1")->isChecked());
    enter("0", "8");
    // The value is the same as with untouched CUSTOM fields, so the kept parameters do not leak
    // into a named algorithm.
    EXPECT_EQ(result(), "091E01DE");
    choose("CUSTOM");
    EXPECT_EQ(field("Text3")->text(), "5");
    EXPECT_EQ(field("Text6")->text(), "1F");
    EXPECT_TRUE(check("Check1")->isChecked());
    EXPECT_FALSE(check("Check2")->isChecked());
    check("Check2")->setChecked(true);
    enter("0", "8");
    EXPECT_EQ(result(), "19"); // CRC-5/USB

    // Close is pressed while a named algorithm is chosen and the CUSTOM fields look empty. The
    // settings must still get the kept values, such as Width=5, and not the blanks on screen.
    choose("CRC-32/ISO-HDLC");
    QTest::mouseClick(button("Command2"), Qt::LeftButton);
    const std::vector<std::string>& w = settings.writes;
    for (const char* kept : {"Checksum/Width=5", "Checksum/Poly=05", "Checksum/RefOut=1"}) {
        // Searches for single entries, because Close writes the other fields as well and their
        // order does not matter here.
        EXPECT_NE(std::find(w.begin(), w.end(), kept), w.end()) << kept;
    }
}

TEST_F(ChecksumDialog, CustomTakesItsParameters) {
    startWithCheckBytes();
    open();
    choose("CUSTOM");
    // CRC-5/USB of the catalogue.
    set("Text3", "5");
    set("Text4", "05");
    set("Text5", "1F");
    set("Text6", "1F");
    // CUSTOM starts with both ticks on, but this algorithm depends on them, so the test sets them
    // itself.
    check("Check1")->setChecked(true);
    check("Check2")->setChecked(true);
    enter("0", "8");
    EXPECT_EQ(result(), "19");
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join(", ");
}

TEST_F(ChecksumDialog, CalculateRunsBusy) {
    start();
    open();
    // The probe has to exist before the click, as it records the button changes that happen during
    // the calculation and are over when mouseClick returns.
    BusyProbe probe{button("Command1"), button("Command2")};
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // The addresses are left at their defaults, so the whole image 00000000 to 0007FFFF is summed,
    // and nothing was written to it before.
    EXPECT_EQ(result(), "504BF849"); // CRC-32 of 512 KiB of FF
    // The order matters: the pointer is busy while both buttons go off, and it is back to normal
    // before either goes on again, since the "on" entries carry no "busy".
    EXPECT_EQ(probe.changes, (QStringList{"Command1 off busy", "Command2 off busy", "Command1 on",
                                          "Command2 on"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// One byte order and the image bytes expected from it. The order must match a Combo2 entry
// exactly. The bytes include one beyond the value, to show that the store writes four and no more.
struct StoreCase {
    const char* name;
    const char* order;
    std::vector<std::uint8_t> stored;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

// A digest: shown whole in a field wide enough for it, stored in its own
// order, so the byte order is not offered.
TEST_F(ChecksumDialog, DigestsShowWholeAndStoreWithoutAByteOrder) {
    startWithCheckBytes();
    open();
    check("Check3")->setChecked(true);
    choose("SHA-256");
    EXPECT_TRUE(field("Text8")->isEnabled());
    EXPECT_FALSE(combo("Combo2")->isEnabled());
    set("Text8", "10");
    combo("Combo2")->setCurrentIndex(1); // as left before: no part in a digest
    enter("0", "8");
    const QString sha256 = "15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225";
    EXPECT_EQ(result(), sha256);
    EXPECT_EQ(messages.texts(), QStringList{"Checksum Stored!"});
    // The 64 digits shown stand for 32 bytes, expected at 00000010 to 0000002F in the order they
    // are read on screen, although Big Endian or Little Endian is still set in the combo.
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(state.Buffer.At(0x10)), 32).toHex().toUpper(),
        sha256.toLatin1());
    // The tick is still on, so only the change from a digest to a CRC can have enabled the byte
    // order again.
    choose("CRC-32/ISO-HDLC");
    EXPECT_TRUE(combo("Combo2")->isEnabled());

    // With the tick on, the next calculation would store a second digest at the same address and
    // add another message.
    check("Check3")->setChecked(false);
    choose("SHA-512");
    enter("0", "8");
    // SHA-512 gives 64 bytes, two digits each. It is the longest value tried here, so it is the
    // one used to measure the field.
    EXPECT_EQ(result().size(), 128);
    EXPECT_GE(field("Text7")->width(), field("Text7")->fontMetrics().horizontalAdvance(result()));
}

// Takes WithParamInterface and not TestWithParam, because ChecksumDialog already derives from
// ::testing::Test and a second such base would be ambiguous.
class ChecksumDialogStore : public ChecksumDialog,
                            public ::testing::WithParamInterface<StoreCase> {};

// The value goes in after its range, the dump list empties, one message.
TEST_P(ChecksumDialogStore, StoresInTheChosenOrder) {
    startWithCheckBytes();
    // Fills the dump list in the main window first. Without lines in it, the check that the store
    // empties the list would prove nothing.
    type("txteditaddr", "0");
    click("cmdedit");
    ASSERT_FALSE(dumpLines().isEmpty());
    open();
    check("Check3")->setChecked(true);
    set("Text8", "10");
    combo("Combo2")->setCurrentIndex(combo("Combo2")->findText(GetParam().order));
    bool busyGone = false;
    // Runs at the moment the message is shown. The pointer and the button must be looked at then,
    // because after enter() returns they would be back to normal whatever the order had been.
    messages.onEntry = [&](const FakeUserMessages::Entry& e) {
        busyGone = !e.pointerBusy && button("Command1")->isEnabled();
    };
    enter("0", "8");
    EXPECT_EQ(result(), "CBF43926");
    EXPECT_EQ(messages.texts(), QStringList{"Checksum Stored!"});
    EXPECT_TRUE(busyGone);
    EXPECT_EQ(field("Text8")->text(), "00000010");
    // The value CBF43926 takes 00000010 to 00000013; the fifth byte, at 00000014, must still be
    // FF.
    EXPECT_EQ(bytes(0x10, 5), GetParam().stored);
    EXPECT_TRUE(dumpLines().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChecksumDialogStore,
    ::testing::Values(StoreCase{"little_endian", "Little Endian", {0x26, 0x39, 0xF4, 0xCB, 0xFF}},
                      StoreCase{"big_endian", "Big Endian", {0xCB, 0xF4, 0x39, 0x26, 0xFF}}),
    test::RowName{});

// One input that must be refused. For storeAddress, nullptr leaves the store tick off, while an
// empty string turns it on without an address; the second is an error of its own.
struct RefusalCase {
    const char* name;
    const char* algorithm;
    const char* first;
    const char* last;
    const char* storeAddress; // nullptr: no store
    const char* message;
    const char* reason = ""; // under the message
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ChecksumDialogRefusal : public ChecksumDialog,
                              public ::testing::WithParamInterface<RefusalCase> {};

// Checked in this order, one message each, before any work: the result of
// an earlier range is gone, the image stays as it was, nothing is stored.
TEST_P(ChecksumDialogRefusal, OneMessageAndNothingChanges) {
    const RefusalCase& c = GetParam();
    startWithCheckBytes();
    open();
    enter("0", "8");
    // A value has to be there first, so that the empty result after the refusal shows it was taken
    // away.
    ASSERT_EQ(result(), "CBF43926");
    // These 0x100 bytes take in the summed range and the low store addresses of the rows, 6 and
    // 10.
    const std::vector<std::uint8_t> before = bytes(0, 0x100);

    choose(c.algorithm);
    if (c.storeAddress != nullptr) {
        // The tick comes first, because Text8 is disabled without it and would not take the keys.
        check("Check3")->setChecked(true);
        set("Text8", c.storeAddress);
    }
    // Twelve bits hold at most FFF: the poly 80F fits and the init FFFF does not. XorOut still has
    // its first value FFFFFFFF, also too wide, so this row shows that Init is reported before it.
    if (std::string(c.algorithm) == "CUSTOM") {
        set("Text3", "12");
        set("Text4", "80F");
        set("Text5", "FFFF"); // wider than 12 bits
    }
    enter(c.first, c.last);
    // An assertion, because the next line reads the first entry and must not run on an empty list.
    ASSERT_EQ(messages.texts(), QStringList{c.message});
    EXPECT_EQ(messages.entries.front().detail, c.reason);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(bytes(0, 0x100), before);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(settings.writes.empty());
}

// Each row is wrong in one chosen respect. The STM32 row has a usable store address, so that only
// the length, 9 bytes, can be refused. Four bytes at 6 reach 9 and overlap the range at 6 to 8.
// Eight bytes at 7FFFC would end at 80003, though they start inside the image. CRC-8 at 80000
// starts outside it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChecksumDialogRefusal,
    ::testing::Values(
        RefusalCase{"first_empty", "CRC-32/ISO-HDLC", "", "8", nullptr, "First Address Error!"},
        RefusalCase{"last_empty", "CRC-32/ISO-HDLC", "0", "", nullptr, "Last Address Error!"},
        RefusalCase{"first_outside", "CRC-32/ISO-HDLC", "80000", "80000", nullptr,
                    "First Address Error!"},
        RefusalCase{"last_outside", "CRC-32/ISO-HDLC", "0", "80000", nullptr,
                    "Last Address Error!"},
        RefusalCase{"first_above_last", "CRC-32/ISO-HDLC", "9", "8", nullptr, "Address Error!"},
        RefusalCase{"custom_value_too_wide", "CUSTOM", "0", "8", nullptr, "Init Error!"},
        RefusalCase{"stm32_not_whole_words", "CRC-32/STM32", "0", "8", "10", "Length Error!",
                    "the range 00000000-00000008 holds 9 bytes, not a multiple of 4: 1 more "
                    "than 8, 3 fewer than 12"},
        RefusalCase{"store_address_empty", "CRC-32/ISO-HDLC", "0", "8", "", "Store Address Error!",
                    "no store address given"},
        RefusalCase{"store_into_the_range", "CRC-32/ISO-HDLC", "0", "8", "6",
                    "Store Address Error!",
                    "4 bytes at 00000006-00000009 fall inside the summed range 00000000-00000008"},
        RefusalCase{"store_past_the_image", "CRC-64/XZ", "0", "8", "7FFFC", "Store Address Error!",
                    "8 bytes at 0007FFFC-00080003 run past the image's end 0007FFFF"},
        RefusalCase{"store_outside_the_image", "CRC-8/SMBUS", "0", "8", "80000",
                    "Store Address Error!", "00080000 is outside the image 00000000-0007FFFF"}),
    test::RowName{});

// A refusal that changes no field still takes the value away: a value for
// the same range must not look like the one just refused.
TEST_F(ChecksumDialog, RefusedStoreLeavesNoValue) {
    startWithCheckBytes();
    open();
    enter("0", "8");
    ASSERT_EQ(result(), "CBF43926");
    check("Check3")->setChecked(true);
    // Presses Return without calling enter(), whose typing would empty the result by itself. Here
    // only the refusal, caused by the blank store address, can have done so.
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{"Store Address Error!"});
    EXPECT_EQ(result(), "");
}

// Runs one scenario for each way of leaving the dialog; the parameter decides whether the fields
// are expected back.
class ChecksumDialogLeaving : public ChecksumDialog,
                              public ::testing::WithParamInterface<WayOut> {};

// "Close" (and Escape, which presses it) remembers every field under
// "Checksum"; the next opening shows them. The close box remembers nothing.
TEST_P(ChecksumDialogLeaving, CloseRemembersTheFields) {
    const WayOut way = GetParam();
    start();
    open();
    set("Text1", "100");
    set("Text2", "1ff");
    choose("CUSTOM");
    set("Text3", "16");
    set("Text4", "8005");
    check("Check3")->setChecked(true);
    set("Text8", "200");
    combo("Combo2")->setCurrentIndex(1);
    leave(way, "Command2", "Text1");
    EXPECT_FALSE(dialog->isVisible());

    open();
    const bool kept = way != WayOut::CloseBox;
    // The address comes back as typed, "100" without padding, because nothing was calculated to
    // rewrite it.
    EXPECT_EQ(field("Text1")->text(), kept ? "100" : "00000000");
    EXPECT_EQ(field("Text2")->text(), kept ? "1FF" : "0007FFFF");
    EXPECT_EQ(combo("Combo1")->currentText(), kept ? "CUSTOM" : "CRC-32/ISO-HDLC");
    // After the close box the dialog opens on CRC-32, whose CUSTOM fields are blank, so CUSTOM
    // must be chosen before its values can be read.
    choose("CUSTOM");
    EXPECT_EQ(field("Text3")->text(), kept ? "16" : "32");
    EXPECT_EQ(field("Text4")->text(), kept ? "8005" : "04C11DB7");
    // Within the same run of the program the tick is remembered like the other fields, unlike
    // after the restart below.
    EXPECT_EQ(check("Check3")->isChecked(), kept);
    EXPECT_EQ(field("Text8")->text(), kept ? "200" : "");
    EXPECT_EQ(combo("Combo2")->currentText(), kept ? "Big Endian" : "Little Endian");
    // The dialog goes before the window it belongs to. The settings are not cleared in between, so
    // the second start() reads what the first run left.
    dialog.reset();

    // The next start of the program has the tick off, so that Enter only
    // calculates; where and how to store are still there.
    window.reset();
    start();
    open();
    EXPECT_FALSE(check("Check3")->isChecked());
    EXPECT_EQ(button("Command1")->text(), "Calculate");
    EXPECT_EQ(field("Text8")->text(), kept ? "200" : "");
    EXPECT_EQ(combo("Combo2")->currentText(), kept ? "Big Endian" : "Little Endian");
}

// The generator supplies the test names, which may hold only letters, digits and underscores. The
// CancelButton way is named close_button because the button pressed here is Close.
INSTANTIATE_TEST_SUITE_P(Ways, ChecksumDialogLeaving,
                         ::testing::Values(WayOut::CancelButton, WayOut::Escape, WayOut::CloseBox),
                         [](const auto& row) {
                             return row.param == WayOut::CancelButton ? std::string("close_button")
                                    : row.param == WayOut::Escape     ? std::string("escape")
                                                                      : std::string("close_box");
                         });

} // namespace
} // namespace quillon::uitest
