// Load As with the boot loaders' containers, the Compare window's format
// choice by content, drops by content, and the Export window's formats.
#include "base/SettingsStore.h"
#include "support/ContainerFiles.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/tools/FrmCompare.h"
#include "ui/tools/FrmExport.h"
#include "ui/tools/FrmLoadAs.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace quillon::uitest {
namespace {

// Checks that a file's content, and not just its name, leads Load As, Compare and drops to the
// right format, and that Export turns on the controls its format uses. The tests write small
// container files to a temporary directory, put their paths into the real windows, and read the
// result from the image, the messages and the stored settings. The file built here carries two
// blocks for the same address 0x100 under different family ids, so the bytes that arrive tell
// which family was taken. Settings are cleared before the main window starts, and old keys are
// written before the window that reads them opens.
std::string TwoFamilies() {
    return test::Uf2File(
        {{0x100, {1, 2}, 0x2000, 0xE48BFF59}, {0x100, {3, 4}, 0x2000, 0xE48BFF5A}});
}

// The main window starts in SetUp, so a test can write settings or drop a file before a dialog is
// open. The directory is a member and lasts as long as the test that uses its files.
class LoadAsDialog : public ::testing::Test, public DialogFixture<ui::FrmLoadAs> {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        start();
    }
    QComboBox* combo(const char* name) { return Find<QComboBox>(dialog.get(), name); }
    test::TempDir dir;
};

TEST_F(LoadAsDialog, LoadsOneFamilyOfAUf2FileAndKeepsTheChoice) {
    const QString file = QString::fromStdString(dir.write("both.uf2", TwoFamilies()));
    open();
    EXPECT_GE(field("txtfile")->minimumWidth(), 300) << "room for a deep build path";
    combo("cmbformat")->setCurrentText("UF2");
    EXPECT_TRUE(combo("cmbfamily")->isEnabled());
    EXPECT_FALSE(field("txtalt")->isEnabled()) << "an alternate setting is DFU's";
    // The family is set after the format, since the format decides whether the family box is
    // enabled.
    combo("cmbfamily")->setCurrentText("rp2350-riscv");
    field("txtfile")->setText(file);
    QTest::mouseClick(button("cmdload"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Load Complete!"});
    // 3 is the first byte of the second block; the first family would have left 1 here.
    EXPECT_EQ(state.Buffer.Bytes[0x100], 3);
    EXPECT_EQ(settings.Read(keys::LoadAsFormat), "UF2");
    EXPECT_EQ(settings.Read(keys::LoadAsFamily), "rp2350-riscv");
    // The step keeps the choice, for Copy as Command and Reload Files.
    const auto& load = std::get<LoggedLoad>(state.Steps.steps().back());
    EXPECT_EQ(load.format, "UF2");
    EXPECT_EQ(load.family, 0xE48BFF5Au);

    open();
    EXPECT_EQ(combo("cmbformat")->currentText(), "UF2");
    EXPECT_EQ(combo("cmbfamily")->currentText(), "rp2350-riscv");
    // The box takes typed text: on a box that is not editable, setCurrentText would ignore a name
    // missing from the list, and no error could follow.
    combo("cmbfamily")->setCurrentText("RP2041");
    // Drops the "Load Complete!" of the first load, so that the count below is about the second
    // one.
    messages.clear();
    QTest::mouseClick(button("cmdload"), Qt::LeftButton);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0], "Family Error!");
    // A refused family leaves the dialog open to be corrected.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoadAsDialog, TakesOverWhatLoadElfKept) {
    // Just the older Load ELF keys are written here and none of the Load As ones, so the values
    // and the ELF format must be derived from them.
    settings.Write(keys::LoadElfFile, "/fw/app.elf");
    settings.Write(keys::LoadElfFirst, "00001000");
    settings.Write(keys::LoadElfOffsetOn, "1");
    settings.Write(keys::LoadElfOffset, "-10");
    open();
    EXPECT_EQ(field("txtfile")->text(), "/fw/app.elf");
    EXPECT_EQ(field("txtfirst")->text(), "00001000");
    EXPECT_EQ(field("txtoffset")->text(), "-10");
    EXPECT_EQ(combo("cmbformat")->currentText(), "ELF");
}

TEST_F(LoadAsDialog, ADroppedUf2OrDfuFileOpensLoadAsWithItsFormat) {
    QMimeData data;
    // The extensions .bin and .dat name neither format, so the choice has to come from the file's
    // bytes.
    const QString uf2 = QString::fromStdString(dir.write("app.bin", TwoFamilies()));
    const QString dfu = QString::fromStdString(
        dir.write("app.dat", test::DfuSeFile({{0, std::nullopt, {{0x10, {1}}}}})));
    data.setUrls({QUrl::fromLocalFile(uf2)});
    EXPECT_EQ(ui::ChooseDrop(data).opens, ui::DropChoice::Opens::LoadAs);
    EXPECT_EQ(ui::ChooseDrop(data).format, LoadFormat::Uf2);
    data.setUrls({QUrl::fromLocalFile(dfu)});
    EXPECT_EQ(ui::ChooseDrop(data).format, LoadFormat::DfuSe);

    QStringList seen;
    // Rejected ends the dialog without loading; the test is about what the dialog shows when it
    // opens.
    ui::ScopedModalRunner runner([&](QDialog& opened) {
        seen << opened.objectName() << Find<QComboBox>(&opened, "cmbformat")->currentText();
        return static_cast<int>(QDialog::Rejected);
    });
    // data still holds the DFU file's URL, so DFU is the format expected in the box.
    ui::OpenDrop(context(), ui::ChooseDrop(data));
    EXPECT_EQ(seen, (QStringList{"frmloadas", "DFU"}));
}

// Compare is looked up as a child of the main window and is not run as a modal dialog, so the
// plain main window fixture is enough.
class CompareFormat : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        start();
    }
    test::TempDir dir;
};

TEST_F(CompareFormat, PicksTheFormatByContentAndComparesAsLoadAsLoads) {
    const QString uf2 = QString::fromStdString(dir.write("both.uf2", TwoFamilies()));
    // A lone Intel HEX end record: no data bytes, address 0000, type 01, checksum FF. It is valid
    // text with no container mark in it.
    const QString hex = QString::fromStdString(dir.write("a.hex", ":00000001FF\n"));
    child<QAction>("mnucompare")->trigger();
    auto* w = child<ui::FrmCompare>("frmcompare");
    auto* format = Find<QComboBox>(w, "cmbformat");
    EXPECT_EQ(format->currentText(), "By name and content");
    Find<QLineEdit>(w, "txtfile")->setText(uf2);
    // Setting the path is enough to switch the format; no button is pressed.
    EXPECT_EQ(format->currentText(), "UF2");
    Find<QComboBox>(w, "cmbfamily")->setCurrentText("RP2350_ARM_S");
    QTest::mouseClick(Find<QPushButton>(w, "cmdcompare"), Qt::LeftButton);
    // Nothing has been loaded into the image, so there is nothing to differ from, and the two
    // payload bytes of the chosen family exist in the file alone.
    EXPECT_EQ(w->summaryText(),
              "both.uf2: 0 bytes differ in 0 ranges, 0 bytes only in the image, 2 bytes only in "
              "both.uf2");
    EXPECT_EQ(settings.Read(keys::CompareFormat), "UF2");
    // A file whose bytes show no container gives the choice back to the rule.
    Find<QLineEdit>(w, "txtfile")->setText(hex);
    EXPECT_EQ(format->currentText(), "By name and content");
    w->close();
}

// Both windows take the file, window and format controls in one order, then
// their own buttons.
// The widget Tab goes to from w: labels and the like take no focus, and an
// editable box's own field is part of it.
QWidget* NextTabStop(QWidget* w) {
    // The focus chain is a ring, so the walk ends at w itself if no other widget qualifies.
    // Whether a widget is enabled or visible is not looked at: a box the current format turns off
    // still counts as a stop, and the order can be checked in a window that was not shown.
    QWidget* next = w->nextInFocusChain();
    while (next != w && ((next->focusPolicy() & Qt::TabFocus) == 0 || w->isAncestorOf(next))) {
        next = next->nextInFocusChain();
    }
    return next;
}

// Checks neighbouring pairs and stops at the first break, naming both widgets. A missing widget
// counts as a break. The step from the last name back to the first is not checked. ADD_FAILURE is
// used because ASSERT macros need a function that returns void.
bool TabsInOrder(QWidget* window, const std::vector<const char*>& names) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        auto* from = window->findChild<QWidget*>(QString::fromLatin1(names[i - 1]));
        auto* to = window->findChild<QWidget*>(QString::fromLatin1(names[i]));
        if (from == nullptr || to == nullptr || NextTabStop(from) != to) {
            ADD_FAILURE() << names[i - 1] << " -> " << names[i];
            return false;
        }
    }
    return true;
}
// The part of the Tab order that Compare and Load As share. The test copies it before adding a
// window's own widgets, so the list itself stays as it is.
const std::vector<const char*> kFileAndFormatTabs = {"txtfile",   "cmdbrowse", "txtfirst",
                                                     "txtlast",   "chkoffset", "txtoffset",
                                                     "cmbformat", "cmbfamily", "txtalt"};

TEST_F(CompareFormat, TabGoesThroughTheFieldsAsInLoadAs) {
    child<QAction>("mnucompare")->trigger();
    auto* w = child<ui::FrmCompare>("frmcompare");
    std::vector<const char*> tabs = kFileAndFormatTabs;
    tabs.insert(tabs.end(), {"cmdcompare", "tblcompare"});
    EXPECT_TRUE(TabsInOrder(w, tabs));
    w->close();

    // Built but not shown: the focus chain is set up with the widgets.
    ui::FrmLoadAs loadAs(context());
    tabs = kFileAndFormatTabs;
    tabs.insert(tabs.end(), {"cmdload", "cmdcancel"});
    EXPECT_TRUE(TabsInOrder(&loadAs, tabs));
}

TEST_F(CompareFormat, TheTickedElfBoxOfBeforeIsTheElfFormat) {
    // The older key alone is set, before the window is created and reads it; no format has been
    // stored that could take precedence.
    settings.Write(keys::CompareElf, "1");
    child<QAction>("mnucompare")->trigger();
    auto* w = child<ui::FrmCompare>("frmcompare");
    EXPECT_EQ(Find<QComboBox>(w, "cmbformat")->currentText(), "ELF");
    w->close();
}

class ExportFormats : public ::testing::Test, public DialogFixture<ui::FrmExport> {
  protected:
    // Puts 16 bytes of 12 at 1000-100F. The buffer and the written map are separate, so both have
    // to be set: the bytes give the content, the mark makes them count as written. std::fill
    // excludes its end, hence the + 1.
    void SetUp() override {
        ClearStoredSettings();
        start();
        std::fill(state.Buffer.At(0x1000), state.Buffer.At(0x100F) + 1, 0x12);
        state.Written.MarkWritten(0x1000, 0x100F, "test");
    }
    QComboBox* combo(const char* name) { return Find<QComboBox>(dialog.get(), name); }
    QWidget* widget(const char* name) { return Find<QWidget>(dialog.get(), name); }
    test::TempDir dir;
};

TEST_F(ExportFormats, EnablesWhatTheFormatUsesAndWritesIt) {
    open();
    // One row per format, one flag per control or group of controls; dfu covers both Text8 and
    // Text12.
    struct Enabled {
        const char* format;
        bool family, dfu, symbol, lanes, verify, lineEnd, writtenOnly;
    };
    for (const Enabled& e : {Enabled{"UF2", true, false, false, false, true, false, false},
                             Enabled{"DFU", false, true, false, false, true, false, false},
                             Enabled{"TI-TXT", false, false, false, false, true, true, false},
                             Enabled{"C", false, false, true, false, false, true, true},
                             Enabled{"HEX", false, false, false, true, true, true, true}}) {
        // The last row leaves the box on HEX, so the UF2 expected after typing the path cannot be
        // left over from the loop.
        combo("Combo1")->setCurrentText(e.format);
        EXPECT_EQ(widget("Combo8")->isEnabled(), e.family) << e.format;
        EXPECT_EQ(widget("Text8")->isEnabled(), e.dfu) << e.format;
        EXPECT_EQ(widget("Text12")->isEnabled(), e.dfu) << e.format;
        EXPECT_EQ(widget("Text13")->isEnabled(), e.symbol) << e.format;
        EXPECT_EQ(widget("Combo5")->isEnabled(), e.lanes) << e.format;
        EXPECT_EQ(widget("Check5")->isEnabled(), e.verify) << e.format;
        EXPECT_EQ(widget("Combo4")->isEnabled(), e.lineEnd) << e.format;
        EXPECT_EQ(widget("Check1")->isEnabled(), e.writtenOnly) << e.format;
    }
    // The name's extension picks the format.
    const QString path = QString::fromStdString(dir.file("app.uf2"));
    // keyClicks inserts into the text that is there, so the field is emptied first.
    field("Text1")->clear();
    QTest::keyClicks(field("Text1"), path);
    EXPECT_EQ(combo("Combo1")->currentText(), "UF2");
    combo("Combo8")->setCurrentText("RP2040");
    QTest::mouseClick(button("Command1"), Qt::LeftButton);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("Export Complete!")) << messages.texts()[0];
    // The file must be a single block of 256 bytes from 1000: the 16 written bytes and the 240
    // buffer bytes after them. Comparing inside EXPECT_TRUE keeps the bytes out of the failure
    // output.
    EXPECT_TRUE(test::ReadFileBytes(path.toStdString()) ==
                test::Uf2File({{0x1000,
                                std::vector<std::uint8_t>(state.Buffer.At(0x1000),
                                                          state.Buffer.At(0x1000) + 256),
                                0x2000, 0xE48BFF56}}));
    EXPECT_EQ(settings.Read(keys::ExportFamily), "RP2040");
}

// A symbol that cannot name the C objects is refused before anything is
// written, saying what is wrong with it.
TEST_F(ExportFormats, RefusesASymbolThatCannotNameTheObjects) {
    open();
    const QString path = QString::fromStdString(dir.file("fw.c"));
    QTest::keyClicks(field("Text1"), path);
    // The .c extension has to pick C, the format for which the symbol field is enabled; the checks
    // below would mean nothing under another one.
    ASSERT_EQ(combo("Combo1")->currentText(), "C");
    // "2fw" starts with a digit and "int" is a keyword. "main" and "int16_t" are well formed, but
    // they already have a meaning in C programs, and they are refused with the same text.
    for (const char* bad : {"2fw", "int", "main", "int16_t"}) {
        // Cleared on every round, so the count of one belongs to the current symbol.
        messages.clear();
        field("Text13")->setText(QString::fromLatin1(bad));
        QTest::mouseClick(button("Command1"), Qt::LeftButton);
        ASSERT_EQ(messages.entries.size(), 1u) << bad;
        EXPECT_EQ(messages.entries[0].text, "Symbol Error!");
        EXPECT_EQ(messages.entries[0].detail,
                  QStringLiteral("\"%1\" is not a C identifier (or is a C keyword)")
                      .arg(QString::fromLatin1(bad)));
        // The path was free before, so a file here would mean that the export wrote before it
        // checked the symbol.
        EXPECT_FALSE(QFileInfo::exists(path)) << bad;
    }
}

} // namespace
} // namespace quillon::uitest
