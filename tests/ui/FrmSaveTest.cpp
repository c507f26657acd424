/*
 * Drives the File Save dialog through its widgets and checks what it shows on opening, what its
 * fields accept and which controls each choice enables. The fixture clears the stored settings
 * before each test; a test may then start the main window with a range or write stored texts, and
 * must do so before open(), which builds and shows the dialog. After that the helpers act as a
 * user would, with clicks and keys, and the tests read texts and enabled states back from the
 * widgets by object name.
 */
#include "ui/FrmSave.h"

#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon::uitest {
namespace {

class FileSave : public ::testing::Test, public MainWindowFixture {
  protected:
    // Texts left in the store by an earlier test would otherwise show up as the opening values
    // here.
    void SetUp() override { ClearStoredSettings(); }

    // Starts the main window only when there is none yet, so a test can set one up with its own
    // range first. A failed assertion in here returns from this helper, not from the calling test.
    void open() {
        if (!window) {
            start();
        }
        dialog = std::make_unique<ui::FrmSave>(context(), window.get());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    template <typename T> T* in(const char* name) { return Find<T>(dialog.get(), name); }
    QLineEdit* field(const char* name) { return in<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return in<QComboBox>(name); }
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
        // findText matches the whole text and its case by default, so item must be spelled as in
        // the list.
        QComboBox* box = combo(comboName);
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The item's rectangle is only asked for once the popup is up and laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect rect = view->visualRect(view->model()->index(index, 0));
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Waits up to two seconds for the list to close, so that the next step does not act while
        // the popup still takes the input.
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 2000));
    }

    // Types text into a combo box and leaves it with Tab.
    void typeChoice(const char* comboName, const QString& text) {
        // Selecting the old text first makes the typed keys replace it. lineEdit() is null for a
        // box that is not editable, so this works for editable ones only.
        QComboBox* box = combo(comboName);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Members of this class are destroyed before its base classes, so the dialog goes before the
    // main window it was built with.
    std::unique_ptr<ui::FrmSave> dialog;
};

// --- Opening ------------------------------------------------------------------

TEST_F(FileSave, OpensFromAnEmptyStoreWithTheImageRangeAndDefaults) {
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
        SCOPED_TRACE(s.name);
        EXPECT_EQ(labelOf(field(s.name)), s.label);
        EXPECT_EQ(field(s.name)->text(), s.text);
    }
    // QFontInfo describes the font really in use, whereas QFont would only tell what was asked
    // for.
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
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->currentText(), c.text);
        EXPECT_TRUE(in<QGroupBox>(c.frame)->isAncestorOf(box));
    }

    auto* save = in<QPushButton>("Command5");
    auto* cancel = in<QPushButton>("Command2");
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(save->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    // Qt's y axis points down, so the smaller top means that Save stands above Cancel.
    EXPECT_LT(save->geometry().top(), cancel->geometry().top());

    // BIN is shown, yet Text4 is enabled too: the rules that disable controls act on a user's
    // choice, not on the opening values.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    // Merely opening the dialog must leave the store untouched.
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(FileSave, TypedKeysPassTheHexFilters) {
    open();
    for (const char* name : {"Text7", "Text6"}) {
        field(name)->clear();
        // The g, h, space and minus are dropped and the field stops at eight digits: of 1234567890
        // the last two do not get in.
        QTest::keyClicks(field(name), "1g2h 3-4567890");
        EXPECT_EQ(field(name)->text(), "12345678") << name;
    }
    field("Text4")->clear();
    // The record length holds two digits, turned to upper case: a and b become AB and c is
    // refused.
    QTest::keyClicks(field("Text4"), "abc");
    EXPECT_EQ(field("Text4")->text(), "AB");
    QTest::keyClicks(field("Text5"), "a.b-c d");
    EXPECT_EQ(field("Text5")->text(), "a.b-c d");
}

TEST_F(FileSave, OpensWithStoredTextsExactlyAsStoredAndEverythingEnabled) {
    // None of these three could be typed: lower case, nine digits and three digits all break the
    // key filters, which must not touch stored texts.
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
    // Choosing the same texts by hand would disable Combo2 ("ysm file only") and Text4 ("bin").
    for (const char* name : {"Combo2", "Combo3", "Text4"}) {
        EXPECT_TRUE(in<QWidget>(name)->isEnabled()) << name;
    }
}

// --- Enabling rules -------------------------------------------------------------

struct RuleCase {
    // One choice made in a freshly opened dialog; the last three fields are the enabled states
    // expected afterwards.
    const char* name;
    const char* combo;
    const char* text;
    bool typed; // typed and left with Tab, else picked from the list
    bool combo2;
    bool combo3;
    bool text4;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// FileSave already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class FileSaveRule : public FileSave, public ::testing::WithParamInterface<RuleCase> {};

// The rules ignore case but need the whole text: "ysm file only" disables Combo2 as the listed
// spelling does, while "ysm" matches no type and leaves everything enabled.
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
    // The file type can be changed after any choice, so no rule may lock the user out of it.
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

// Several choices in one dialog: a rule has to enable again what an earlier choice disabled, not
// just disable.
TEST_F(FileSave, RulesFollowEachPickAndKeepDisabledTexts) {
    open();
    pick("Combo1", "YSM File Only");
    pick("Combo1", "Object File Only");
    EXPECT_TRUE(combo("Combo2")->isEnabled());
    EXPECT_FALSE(combo("Combo3")->isEnabled());

    // Combo2 can be picked from here only because the second file type choice enabled it again.
    // HEX comes first so that Text4 is enabled while 20 is typed.
    pick("Combo2", "HEX");
    field("Text4")->clear();
    QTest::keyClicks(field("Text4"), "20");
    pick("Combo2", "BIN");
    EXPECT_FALSE(field("Text4")->isEnabled());
    // Disabling the field must not clear it or put the default 10 back; the typed length is still
    // there when S enables it again.
    EXPECT_EQ(field("Text4")->text(), "20");
    pick("Combo2", "S");
    EXPECT_TRUE(field("Text4")->isEnabled());
}

} // namespace
} // namespace quillon::uitest
