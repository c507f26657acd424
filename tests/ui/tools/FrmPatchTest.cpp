// Tools -> Patch… through its real widgets: each kind applied with Enter,
// the window staying open, the refusals with their reasons, the choices
// remembered under "Patch".
#include "ui/tools/FrmPatch.h"

#include "support/UiTestHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::uitest {
namespace {

// Drives the Patch dialog with typed keys, clicks and combo box choices, then compares the image
// bytes, status bar, logged steps and stored settings with what the input should give. A test
// calls start() for the main window and open() for the dialog before it uses the helpers, since
// they look their widgets up in that dialog. The image, the written map and the step log live in
// the shared state, so effects are read there and not from the dialog. The parameterised suite
// reuses the same helpers for input that must be refused.
class PatchWindow : public ::testing::Test, public DialogFixture<ui::FrmPatch> {
  protected:
    // Choices kept by an earlier test would otherwise fill the controls, and the checks of the
    // defaults would depend on the test order.
    void SetUp() override { ClearStoredSettings(); }

    QComboBox* combo(const char* name) { return Find<QComboBox>(dialog.get(), name); }
    QCheckBox* nul() { return Find<QCheckBox>(dialog.get(), "Check1"); }
    // Types key by key instead of calling setText, so the field's own input filtering takes part.
    // A disabled field ignores typed keys, so the kind that enables it has to be chosen first.
    void set(const char* name, const QString& text) {
        field(name)->clear();
        QTest::keyClicks(field(name), text);
    }
    // findText gives -1 for a text that is not in the list, which leaves the box with no
    // selection, so a misspelt choice shows up in the checks that follow.
    void choose(const char* comboName, const char* text) {
        combo(comboName)->setCurrentIndex(combo(comboName)->findText(QString::fromUtf8(text)));
    }
    // Copies the n bytes from address up to address + n, end excluded; the span has to lie inside
    // the image.
    std::vector<std::uint8_t> bytes(std::int64_t address, int n) {
        return {state.Buffer.At(address), state.Buffer.At(address) + n};
    }
    QString status() { return window->statusBar()->currentMessage(); }
};

TEST_F(PatchWindow, ControlsAndWhatEachKindTakes) {
    start();
    open();
    EXPECT_EQ(dialog->objectName(), "frmpatch");
    EXPECT_EQ(dialog->windowTitle(), "Patch");
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Address"},    {"Label2", "Kind"},  {"Label3", "Value"}, {"Label4", "Width"},
        {"Label5", "Byte Order"}, {"Label6", "First"}, {"Label7", "Last"}};
    for (const auto& [name, caption] : labels) {
        EXPECT_EQ(Find<QLabel>(dialog.get(), name)->text(), caption) << name;
    }
    EXPECT_EQ(nul()->text(), "Add NUL");
    EXPECT_EQ(button("Command1")->text(), "Apply");
    EXPECT_EQ(button("Command2")->text(), "Close");
    // QDialog hands Enter in a line edit to its default button, which the tests that apply by
    // keyboard build on.
    EXPECT_TRUE(button("Command1")->isDefault());
    QStringList kinds;
    for (int i = 0; i < combo("Combo1")->count(); ++i) {
        kinds << combo("Combo1")->itemText(i);
    }
    EXPECT_EQ(kinds, (QStringList{"Bytes", "Number", "Text", "Pattern"}));
    // The refusal rows build on this width: they expect "4 bytes" for a Number without choosing a
    // width themselves.
    EXPECT_EQ(combo("Combo2")->currentText(), "4");
    EXPECT_EQ(combo("Combo3")->currentText(), "Little Endian");
    EXPECT_EQ(field("Text1")->text(), "00000000");
    EXPECT_EQ(field("Text3")->text(), "00000000");
    EXPECT_EQ(field("Text4")->text(), "0007FFFF");

    // Only what the kind takes is enabled.
    struct Enabled {
        const char* kind;
        bool address, width, nul, range;
    };
    for (const Enabled& e :
         {Enabled{"Bytes", true, false, false, false}, Enabled{"Number", true, true, false, false},
          Enabled{"Text", true, false, true, false},
          Enabled{"Pattern", false, false, false, true}}) {
        choose("Combo1", e.kind);
        EXPECT_EQ(field("Text1")->isEnabled(), e.address) << e.kind;
        // Width and byte order both describe how a number is laid out, so one flag covers the two
        // boxes.
        EXPECT_EQ(combo("Combo2")->isEnabled(), e.width) << e.kind;
        EXPECT_EQ(combo("Combo3")->isEnabled(), e.width) << e.kind;
        EXPECT_EQ(nul()->isEnabled(), e.nul) << e.kind;
        EXPECT_EQ(field("Text3")->isEnabled(), e.range) << e.kind;
        EXPECT_EQ(field("Text4")->isEnabled(), e.range) << e.kind;
    }
    // The address fields take what every address field takes.
    choose("Combo1", "Bytes");
    set("Text1", "1g2h3a4b-5.67890");
    // Characters that are not hex digits are dropped, letters become capitals and input stops at
    // eight digits: 1, 2, 3, A, 4, B, 5, 6 stay, and the later 7890 no longer fits.
    EXPECT_EQ(field("Text1")->text(), "123A4B56");
}

// One patch of each kind, each applied with Enter in the value field: the
// window stays open, the status bar says what was written.
TEST_F(PatchWindow, EnterAppliesEachKindAndTheWindowStaysOpen) {
    start();
    open();
    set("Text1", "10");
    set("Text2", "de ad BE EF");
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    // No kind was chosen, so this also shows that the dialog starts with Bytes. Spaces and mixed
    // case in the hex pairs make no difference.
    EXPECT_EQ(bytes(0x10, 4), (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
    // Applying rewrites the typed "10" in the full eight digits.
    EXPECT_EQ(field("Text1")->text(), "00000010");
    EXPECT_EQ(status(), "Patched 00000010-00000013 (4 bytes)");
    EXPECT_TRUE(dialog->isVisible());

    choose("Combo1", "Number");
    choose("Combo2", "2");
    choose("Combo3", "Big Endian");
    set("Text1", "20");
    set("Text2", "0xABCD");
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    // Big endian puts AB before CD. The third byte is read to show that a width of 2 leaves the
    // next address at the blank value FF.
    EXPECT_EQ(bytes(0x20, 3), (std::vector<std::uint8_t>{0xAB, 0xCD, 0xFF}));

    choose("Combo1", "Text");
    nul()->setChecked(true);
    set("Text1", "30");
    set("Text2", QString::fromUtf8("SN-\xC2\xB5"));
    QTest::keyClick(field("Text2"), Qt::Key_Return);
    // The text is written as UTF-8: three ASCII bytes, two for the last character (C2 B5) and the
    // added 00 make six, so the range ends at 35.
    EXPECT_EQ(bytes(0x30, 6), (std::vector<std::uint8_t>{'S', 'N', '-', 0xC2, 0xB5, 0x00}));
    EXPECT_EQ(status(), "Patched 00000030-00000035 (6 bytes)");

    // A pattern over the bytes above: padding under a put, but the put's
    // bytes it changes are overlaps.
    choose("Combo1", "Pattern");
    set("Text3", "0");
    set("Text4", "14");
    set("Text2", "0102");
    QTest::keyClick(field("Text4"), Qt::Key_Return);
    // The pattern counts from address 0, so even addresses get 01 and odd ones 02. It ends at 14,
    // which leaves 15 at FF. That is 0x15 = 21 bytes, and the four changed bytes at 10-13 adjoin,
    // so they count as one overlap.
    EXPECT_EQ(bytes(0x10, 6), (std::vector<std::uint8_t>{1, 2, 1, 2, 1, 0xFF}));
    EXPECT_EQ(status(), "Patched 00000000-00000014 (21 bytes); 1 overlap");
    EXPECT_TRUE(messages.entries.empty()) << messages.texts().join(", ");
    EXPECT_TRUE(dialog->isVisible());
    // One step for each of the four patches.
    EXPECT_EQ(state.Steps.steps().size(), 4U);
}

// One refused input. The name becomes part of the test's name, so it may hold just letters, digits
// and underscores and must differ from row to row.
struct Refusal {
    std::string name;
    const char* kind;
    const char* address; // or the pattern's first
    const char* value;
    QString message;
    QString reason;
    // GoogleTest prints a parameter through this operator; without it a failure would show the
    // struct's raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.name; }
};

// PatchWindow already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class PatchRefused : public PatchWindow, public ::testing::WithParamInterface<Refusal> {};

// Refused with the field's message and the values in the reason; nothing
// written, the window open.
TEST_P(PatchRefused, WithItsReasonAndNothingWritten) {
    const Refusal& r = GetParam();
    start();
    open();
    // The kind goes first because it decides which fields are enabled. The last address 1F matters
    // to the Pattern rows alone: first 20 is above it in pattern_descending.
    choose("Combo1", r.kind);
    set(std::string(r.kind) == "Pattern" ? "Text3" : "Text1", QString::fromLatin1(r.address));
    set("Text4", "1F");
    set("Text2", QString::fromLatin1(r.value));
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    // This has to be an ASSERT: front() on an empty list in the next check would be undefined.
    ASSERT_EQ(messages.texts(), QStringList{r.message});
    EXPECT_EQ(messages.entries.front().detail, r.reason);
    EXPECT_EQ(state.Written.BytesWritten(), 0);
    EXPECT_TRUE(state.Steps.steps().empty());
    EXPECT_TRUE(dialog->isVisible());
}

// Numbers behind the rows: 4 bytes from 7FFFE end at 7FFFE + 3 = 80001, beyond 7FFFF. 100000000 is
// one more than FFFFFFFF, the largest value of 4 bytes. The long pattern is four times 16 bytes
// plus one, so 65.
INSTANTIATE_TEST_SUITE_P(
    Rows, PatchRefused,
    testing::Values(Refusal{"no_address", "Bytes", "", "00", "Address Error!", "no address given"},
                    Refusal{"past_end", "Number", "7FFFE", "1", "Address Error!",
                            "4 bytes at 0007FFFE-00080001 run past the image's end 0007FFFF"},
                    Refusal{"odd_bytes", "Bytes", "0", "ABC", "Data Error!",
                            "an odd number of hex digits"},
                    Refusal{"not_a_number", "Number", "0", "12G", "Data Error!",
                            "'12G' is not a number in hex"},
                    Refusal{"too_large", "Number", "0", "100000000", "Data Error!",
                            "100000000 does not fit in 4 bytes (at most FFFFFFFF)"},
                    Refusal{"empty_text", "Text", "0", "", "Data Error!",
                            "an empty text writes nothing: tick Add NUL for a 00 byte"},
                    Refusal{"pattern_descending", "Pattern", "20", "00", "Address Error!",
                            "first 00000020 is above last 0000001F"},
                    Refusal{"pattern_too_long", "Pattern", "0",
                            "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF"
                            "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF00",
                            "Data Error!", "a pattern has 1 to 64 bytes, not 65"}),
    [](const auto& row) { return row.param.name; });

// Escape closes, and the fields and choices come back the next time.
TEST_F(PatchWindow, EscapeClosesAndTheChoicesAreRemembered) {
    start();
    open();
    choose("Combo1", "Number");
    choose("Combo2", "8");
    choose("Combo3", "Big Endian");
    set("Text1", "7FF00");
    set("Text2", "1234");
    leave(WayOut::Escape, "Command2", "Text2");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(state.Steps.steps().empty());
    // The choice is stored although the dialog was left with Escape and nothing was applied.
    EXPECT_NE(std::find(settings.writes.begin(), settings.writes.end(), "Patch/Kind=Number"),
              settings.writes.end());

    open();
    EXPECT_EQ(combo("Combo1")->currentText(), "Number");
    EXPECT_EQ(combo("Combo2")->currentText(), "8");
    EXPECT_EQ(combo("Combo3")->currentText(), "Big Endian");
    EXPECT_EQ(field("Text1")->text(), "7FF00"); // as typed: Escape checks nothing
    EXPECT_EQ(field("Text2")->text(), "1234");
}

TEST_F(PatchWindow, ToolsMenuOpensIt) {
    start();
    auto* action = child<QAction>("mnupatch");
    EXPECT_EQ(action->text(), "&Patch…");
    QString opened;
    // The runner receives the dialog that the action opens and returns a result for it, so
    // trigger() comes back without a user. It has to exist before the trigger.
    ui::ScopedModalRunner runner([&](QDialog& d) {
        opened = d.objectName();
        return 0;
    });
    action->trigger();
    EXPECT_EQ(opened, "frmpatch");
}

} // namespace
} // namespace quillon::uitest
