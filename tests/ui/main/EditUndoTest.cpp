// Edit -> Undo and Redo from every window, the Hex View's Edit Bytes, Clear
// Range, and the command of an edited image run by the real batch tool.
#include "patch/EditBytes.h"
#include "save/Writers.h"
#include "support/RecordingSink.h"
#include "support/ReplayCommand.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/dialogs/FrmStore.h"
#include "ui/tools/FrmFillGaps.h"
#include "ui/views/FrmHexView.h"
#include "ui/views/FrmMap.h"
#include "ui/views/HexViewArea.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::uitest {
namespace {

const std::string kProgram = QUILLON_BATCH_PROGRAM;

// 11 22 33 44 at 00001010.
constexpr const char* kBoot = ":020000020100FB\r\n:040010001122334442\r\n:00000001FF\r\n";

class EditUndo : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        startShown();
        ASSERT_TRUE(setRangeThroughDialog("1000", "1FFF"));
    }
    // Shown, as the program shows it: its menus' keys work only then.
    void startShown() {
        start();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QAction* action(const char* name) { return child<QAction>(name); }
    QString status() { return window->statusBar()->currentMessage(); }
    std::uint8_t byteAt(std::int64_t address) { return *state.Buffer.At(address); }
    std::vector<std::uint8_t> bytes(std::int64_t first, std::int64_t last) {
        return {state.Buffer.At(first), state.Buffer.At(last) + 1};
    }

    void load(const std::string& path) {
        ui::FrmLoad dialog(context(), window.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(dialog.pickPath(QString::fromStdString(path)));
        for (const auto& [name, text] : {std::pair{"Text4", "1000"}, std::pair{"Text3", "1FFF"}}) {
            auto* field = Find<QLineEdit>(&dialog, name);
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        QTest::mouseClick(Find<QPushButton>(&dialog, "Command1"), Qt::LeftButton);
    }
    template <typename D> void fill(const char* first, const char* last, const char* data) {
        D dialog(context(), window.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const auto& [name, text] :
             {std::pair{"Text1", first}, std::pair{"Text2", last}, std::pair{"Text3", data}}) {
            auto* field = Find<QLineEdit>(&dialog, name);
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        QTest::mouseClick(Find<QPushButton>(&dialog, "Command2"), Qt::LeftButton);
    }

    void openHex() {
        action("mnuhexview")->trigger();
        hex = child<ui::FrmHexView>("frmhexview");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hex));
        hex->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(hex));
        area = Find<ui::HexViewArea>(hex, "pichex");
    }
    void typeInto(const QString& keys) {
        for (const QChar c : keys) {
            QTest::keyClick(area, c.toLatin1());
        }
    }
    void key(QWidget* to, int k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(to, static_cast<Qt::Key>(k), mods);
    }
    std::string savedHex(const std::string& path) {
        state.SaveFirstAddr = state.Buffer.First;
        state.SaveLastAddr = state.Buffer.Last;
        state.SaveRecordLength = 0x10;
        test::RecordingSink sink;
        WriteHexFile(state, sink, path);
        EXPECT_TRUE(sink.empty());
        return test::ReadFileBytes(path);
    }

    test::TempDir temp;
    ui::FrmHexView* hex = nullptr;
    ui::HexViewArea* area = nullptr;
};

// The menu after File, its items named after the step they take, off when
// there is none; each kind of step goes and comes back by name.
TEST_F(EditUndo, EditMenuNamesEachStepAndTakesItBackAndAgain) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) {
        menus << a->text();
    }
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[1], "Edit(&E)");
    auto* edit = child<QMenu>("mnuedit");
    ASSERT_EQ(edit->actions().size(), 2);
    QAction* undo = action("mnuundo");
    QAction* redo = action("mnuredo");
    EXPECT_EQ(edit->actions()[0], undo);
    EXPECT_EQ(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(redo->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(redo->isEnabled());

    load(temp.write("boot.hex", kBoot));
    EXPECT_EQ(undo->text(), "Undo Load boot.hex");
    const std::vector<std::uint8_t> loaded = bytes(0x1000, 0x1FFF);
    fill<ui::FrmStore>("1012", "1013", "A5");
    EXPECT_EQ(undo->text(), "Undo Block Store");
    fill<ui::FrmFillGaps>("1000", "103F", "00");
    EXPECT_EQ(undo->text(), "Undo Fill Gaps");
    messages.queueAnswer(ui::Answer::Yes);
    click("cmdbufclear");
    EXPECT_EQ(undo->text(), "Undo Buffer Clear");

    undo->trigger();
    EXPECT_EQ(byteAt(0x1000), 0x00);
    EXPECT_EQ(undo->text(), "Undo Fill Gaps");
    EXPECT_EQ(redo->text(), "Redo Buffer Clear");
    EXPECT_EQ(status(), "Undone: Buffer Clear");
    undo->trigger();
    undo->trigger();
    EXPECT_EQ(bytes(0x1000, 0x1FFF), loaded);
    EXPECT_EQ(state.Steps.steps().size(), 1U);
    undo->trigger();
    EXPECT_EQ(state.Written.BytesWritten(), 0);
    EXPECT_FALSE(undo->isEnabled());
    redo->trigger();
    redo->trigger();
    EXPECT_EQ(byteAt(0x1012), 0xA5);
    EXPECT_EQ(redo->text(), "Redo Fill Gaps");
    // A new step drops what was undone.
    fill<ui::FrmStore>("1100", "1100", "01");
    EXPECT_FALSE(redo->isEnabled());
}

// Ctrl+Z and its redo keys act on the image from the main window and from
// the Hex View and the Memory Map; a text field keeps Ctrl+Z for itself.
TEST_F(EditUndo, UndoKeysWorkFromEveryWindowButATextFieldKeepsItsOwn) {
    load(temp.write("boot.hex", kBoot));
    fill<ui::FrmStore>("1010", "1010", "00");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    child<QListWidget>("List1")->setFocus();
    key(child<QListWidget>("List1"), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x11);
    // A field that only shows a value has no typing to take back.
    auto* shown = Find<QLineEdit>(window.get(), "Text1");
    shown->setFocus();
    key(shown, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x00);
    key(shown, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x11);

    openHex();
    key(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(byteAt(0x1010), 0x00);
    key(area, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x11);
    key(area, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x00);

    auto* go = Find<QLineEdit>(hex, "txtgoto");
    go->setFocus();
    go->clear();
    QTest::keyClicks(go, "12");
    key(go, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x00); // the image kept its step
    EXPECT_NE(go->text(), "12");     // the field took its own typing back
    // Its redo keys, Ctrl+Y too, stay its own while the image has a redo.
    key(area, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(byteAt(0x1010), 0x11);
    key(go, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(go->text(), "12");
    key(go, Qt::Key_Z, Qt::ControlModifier);
    key(go, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(go->text(), "12");
    EXPECT_EQ(byteAt(0x1010), 0x11);
    key(area, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(byteAt(0x1010), 0x00);

    action("mnumap")->trigger();
    auto* map = child<ui::FrmMap>("frmmap");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(map));
    map->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(map));
    auto* table = Find<QTableView>(map, "tblranges");
    table->setFocus();
    key(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1010), 0x11);

    // Copy as Command from there too.
    QApplication::clipboard()->clear();
    key(table, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("quillon-batch --image"));
}

// Edit Bytes: off at first; the high nibble changes the byte at once, the low
// one completes it and moves on; characters in the text column; what is not
// for the column is refused; a run of typing is one step and one put with
// the source edit; Escape turns editing off, then closes the view.
TEST_F(EditUndo, TypingInTheHexViewIsOneStepAndOnePut) {
    load(temp.write("boot.hex", kBoot));
    openHex();
    EXPECT_EQ(QApplication::focusWidget(), area);
    EXPECT_EQ(area->caret(), 0x1000);
    auto* edit = Find<QCheckBox>(hex, "chkedit");
    EXPECT_FALSE(edit->isChecked());
    typeInto("7");
    EXPECT_EQ(byteAt(0x1000), 0xFF); // viewing only
    key(area, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(edit->isChecked());

    area->select(0x100E, 0x100E);
    typeInto("4");
    EXPECT_EQ(byteAt(0x100E), 0x4F);
    EXPECT_EQ(area->caret(), 0x100E);
    typeInto("1G"); // G is no hex digit
    EXPECT_EQ(byteAt(0x100E), 0x41);
    EXPECT_EQ(area->caret(), 0x100F);
    typeInto("a5b"); // B over 11: its low nibble stays until the next digit
    EXPECT_EQ(bytes(0x100F, 0x1010), (std::vector<std::uint8_t>{0xA5, 0xB1}));
    key(area, Qt::Key_Tab);
    EXPECT_EQ(area->column(), ui::HexViewArea::Column::Text);
    EXPECT_EQ(area->caret(), 0x1010);
    typeInto("Hi");
    EXPECT_EQ(bytes(0x1010, 0x1011), (std::vector<std::uint8_t>{'H', 'i'}));
    EXPECT_EQ(action("mnuundo")->text(), "Undo Typing");
    ASSERT_EQ(state.Steps.steps().size(), 2U);
    const auto* put = std::get_if<LoggedPutBytes>(&state.Steps.steps().back());
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->address, 0x100E);
    EXPECT_EQ(put->bytes, (std::vector<std::uint8_t>{0x41, 0xA5, 'H', 'i'}));
    // Over the loaded bytes: overlaps of the source edit.
    ASSERT_FALSE(state.Written.Overlaps().empty());
    EXPECT_EQ(state.Written.Source(state.Written.Overlaps().back().source).name, kEditSource);
    // Only there: a byte's second nibble, or its character typed after its
    // first nibble, completes the run's own byte and is no overlap.
    for (const Overlap& overlap : state.Written.Overlaps()) {
        EXPECT_NE(state.Written.Source(overlap.earlier).name, kEditSource)
            << std::hex << overlap.first << "-" << overlap.last;
        EXPECT_GE(overlap.first, 0x1010);
    }

    // A move other than by typing ends the run: a second step.
    key(area, Qt::Key_Left);
    typeInto("j");
    EXPECT_EQ(state.Steps.steps().size(), 3U);
    action("mnuundo")->trigger();
    action("mnuundo")->trigger();
    EXPECT_EQ(bytes(0x100E, 0x1011), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x11, 0x22}));
    EXPECT_EQ(state.Steps.steps().size(), 1U);

    key(area, Qt::Key_Escape);
    EXPECT_FALSE(edit->isChecked());
    EXPECT_TRUE(hex->isVisible());
    // From the view's other controls alike.
    key(area, Qt::Key_E, Qt::ControlModifier);
    auto* find = Find<QLineEdit>(hex, "txtfind");
    find->setFocus();
    key(find, Qt::Key_Escape);
    EXPECT_FALSE(edit->isChecked());
    EXPECT_TRUE(hex->isVisible());
    key(area, Qt::Key_Escape);
    EXPECT_FALSE(hex->isVisible());
}

// Edited bytes are marked, and the status line says so, until the edit is
// undone (a redo marks them again) or a save covers them.
TEST_F(EditUndo, EditsAreMarkedUntilUndoneOrSaved) {
    openHex();
    key(area, Qt::Key_E, Qt::ControlModifier);
    area->select(0x1100, 0x1100);
    typeInto("1234");
    const ui::EditMarks& marks = context().editMarks;
    const auto marked = [&](std::int64_t a) { return marks.Marked(state.Written, a); };
    EXPECT_TRUE(marked(0x1100));
    EXPECT_TRUE(marked(0x1101));
    EXPECT_FALSE(marked(0x1102));
    EXPECT_TRUE(hex->statusText().contains("Orange: edited, not yet saved")) << hex->statusText();
    action("mnuundo")->trigger();
    EXPECT_FALSE(marked(0x1100));
    EXPECT_FALSE(hex->statusText().contains("Orange")) << hex->statusText();
    action("mnuredo")->trigger();
    EXPECT_TRUE(marked(0x1101));
    context().editMarks.Saved(0x1000, 0x1100); // a save of part of them
    EXPECT_FALSE(marked(0x1100));
    EXPECT_TRUE(marked(0x1101));
    context().editMarks.Saved(0x1101, 0x1FFF);
    EXPECT_FALSE(marks.Any(state.Written));
}

// Tab goes between the columns while editing and on to the next control
// otherwise; Ctrl+Tab leaves the byte area while editing.
TEST_F(EditUndo, TabStaysInTheBytesWhileEditingAndCtrlTabLeaves) {
    openHex();
    key(area, Qt::Key_E, Qt::ControlModifier);
    key(area, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), area);
    key(area, Qt::Key_Tab);
    EXPECT_EQ(area->column(), ui::HexViewArea::Column::Hex);
    key(area, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(QApplication::focusWidget(), area);
    area->setFocus();
    key(area, Qt::Key_E, Qt::ControlModifier);
    key(area, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), area);
}

// Ctrl+V pastes hex pairs as Ctrl+C writes them, or text in the text
// column, from the selection's first byte; a paste past the end or that is
// no hex is refused and changes nothing.
TEST_F(EditUndo, PasteWritesHexOrTextAndRefusesWhatDoesNotFit) {
    openHex();
    key(area, Qt::Key_E, Qt::ControlModifier);
    area->select(0x1020, 0x1030);
    QApplication::clipboard()->setText("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n11");
    key(area, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(byteAt(0x1020), 0x01);
    EXPECT_EQ(byteAt(0x1030), 0x11);
    EXPECT_EQ(action("mnuundo")->text(), "Undo Paste");
    key(area, Qt::Key_Tab);
    area->select(0x1040, 0x1040);
    QApplication::clipboard()->setText("ok");
    key(area, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(bytes(0x1040, 0x1041), (std::vector<std::uint8_t>{'o', 'k'}));
    const std::size_t steps = state.Steps.steps().size();

    messages.clear();
    area->select(0x1FFF, 0x1FFF);
    QApplication::clipboard()->setText("aa bb");
    key(area, Qt::Key_V, Qt::ControlModifier);
    key(area, Qt::Key_Tab);
    area->select(0x1050, 0x1050);
    QApplication::clipboard()->setText("GG");
    key(area, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.entries.size(), 2U);
    EXPECT_EQ(messages.entries[0].text,
              QString::fromUtf8(PatchErrorText(PatchError::PastImageEnd)));
    EXPECT_EQ(messages.entries[1].text, "Data Error!");
    EXPECT_EQ(byteAt(0x1FFF), 0xFF);
    EXPECT_EQ(byteAt(0x1050), 0xFF);
    EXPECT_EQ(state.Steps.steps().size(), steps);
    action("mnuundo")->trigger();
    EXPECT_EQ(byteAt(0x1040), 0xFF);
}

// Typing on after the image's last byte is refused with the put's message,
// in either column, and leaves the last byte as it was typed; moving back
// onto it types over it again.
TEST_F(EditUndo, TypingPastTheImagesEndIsRefused) {
    openHex();
    key(area, Qt::Key_E, Qt::ControlModifier);
    area->select(0x1FFE, 0x1FFE);
    messages.clear();
    typeInto("DEAD");
    EXPECT_TRUE(messages.entries.empty());
    typeInto("B");
    key(area, Qt::Key_Tab);
    typeInto("x");
    ASSERT_EQ(messages.entries.size(), 2U);
    for (const auto& entry : messages.entries) {
        EXPECT_EQ(entry.text, QString::fromUtf8(PatchErrorText(PatchError::PastImageEnd)));
    }
    EXPECT_EQ(bytes(0x1FFE, 0x1FFF), (std::vector<std::uint8_t>{0xDE, 0xAD}));
    const auto* put = std::get_if<LoggedPutBytes>(&state.Steps.steps().back());
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(put->bytes, (std::vector<std::uint8_t>{0xDE, 0xAD}));
    key(area, Qt::Key_Left);
    key(area, Qt::Key_Right);
    typeInto("x");
    EXPECT_EQ(byteAt(0x1FFF), 'x');
}

// Typing, a paste undone, a Clear Range from the selection's menu: the
// copied command makes the same image in the batch tool, byte for byte.
TEST_F(EditUndo, CopyAsCommandAfterEditsAndUndosMakesTheSameImage) {
    load(temp.write("boot.hex", kBoot));
    openHex();
    key(area, Qt::Key_E, Qt::ControlModifier);
    area->select(0x1012, 0x1012);
    typeInto("c0de");
    area->select(0x1100, 0x1100);
    QApplication::clipboard()->setText("DE AD");
    key(area, Qt::Key_V, Qt::ControlModifier);
    area->select(0x1200, 0x1200);
    QApplication::clipboard()->setText("BE EF");
    key(area, Qt::Key_V, Qt::ControlModifier);
    key(area, Qt::Key_Z, Qt::ControlModifier); // the second paste goes
    area->select(0x1010, 0x1011);
    QMenu* menu = hex->buildContextMenu();
    Find<QAction>(menu, "mnuhexclear")->trigger();
    EXPECT_EQ(action("mnuundo")->text(), "Undo Clear Range");
    EXPECT_EQ(bytes(0x1010, 0x1013), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xC0, 0xDE}));
    EXPECT_FALSE(state.Written.IsWritten(0x1010));
    EXPECT_EQ(byteAt(0x1200), 0xFF);

    QApplication::clipboard()->clear();
    key(area, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string command = QApplication::clipboard()->text().toStdString();
    ASSERT_NE(command.find("--clear 00001010-00001011"), std::string::npos) << command;
    const test::ProcessResult run = test::RunPrintedCommand(
        kProgram, command, {"--save", temp.file("batch.hex"), "--format", "HEX"});
    ASSERT_EQ(run.status, 0) << command << run.err;
    EXPECT_EQ(test::ReadFileBytes(temp.file("batch.hex")), savedHex(temp.file("desktop.hex")))
        << command;
}

// [Edit] UndoLimitMiB bounds the history: a step over it starts a new
// history, and the status bar gives both figures.
TEST_F(EditUndo, AStepOverTheLimitSaysSoWithBothFigures) {
    settings.Write(keys::UndoLimitMiB, "1");
    window.reset();
    startShown();
    ASSERT_TRUE(setRangeThroughDialog("0", "1FFFFF"));
    fill<ui::FrmStore>("0", "0", "01");
    EXPECT_TRUE(action("mnuundo")->isEnabled());
    fill<ui::FrmStore>("0", "1FFFFF", "02");
    EXPECT_FALSE(action("mnuundo")->isEnabled());
    EXPECT_TRUE(status().contains("needs 3 MiB, more than the limit of 1 MiB")) << status();
}

} // namespace
} // namespace quillon::uitest
