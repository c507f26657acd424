/*
 * Checks the main window with an empty settings store, first at rest and then as the starting
 * point of its dialogs. The parameterised test starts the window, catches the dialog that a button
 * or menu item opens, and compares it with a table row. Stored settings are cleared before the
 * window starts, so a range kept by an earlier run cannot change the expected texts.
 */
#include "support/UiTestHelpers.h"
#include "ui/ModalDialog.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillon::uitest {
namespace {

class MainWindowTest : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override { ClearStoredSettings(); }
};

TEST_F(MainWindowTest, EmptyStoreStartsWithDefaultRange) {
    start();
    EXPECT_EQ(window->objectName(), "frmsumtool");
    EXPECT_EQ(window->windowTitle(), "Quillon");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "txtbuffaddr")->text(), "00000000");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "txtbufladdr")->text(), "0007FFFF");
    EXPECT_EQ(Find<QLineEdit>(window.get(), "txteditaddr")->text(), "00000000");
    // The size counts both ends of the range: 7FFFF - 0 + 1 = 80000 hex, which is 524288.
    EXPECT_EQ(state.Buffer.Size, 524288);
    EXPECT_FALSE(Find<QPushButton>(window.get(), "cmdeditplus")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window.get(), "cmdeditminus")->isEnabled());
}

struct OpenCase {
    const char* control;
    bool isMenuItem;
    const char* dialog;
    const char* title;
};

class CommandOpensDialog : public MainWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(CommandOpensDialog, OpensItsDialogModallyOverTheMainWindow) {
    const OpenCase& c = GetParam();
    start();
    QStringList opened;
    // The runner has to exist before the command fires. Its callback takes the place of the modal
    // loop, and the 0 it returns is QDialog::Rejected, so nothing is accepted.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        opened << dialog.objectName() << dialog.windowTitle();
        EXPECT_EQ(dialog.parentWidget(), window.get());
        return 0;
    });
    if (c.isMenuItem) {
        Find<QAction>(window.get(), c.control)->trigger();
    } else {
        QTest::mouseClick(Find<QPushButton>(window.get(), c.control), Qt::LeftButton);
    }
    // Two entries mean exactly one dialog: a second opening would add two more, and no opening
    // would leave the list empty.
    EXPECT_EQ(opened, QStringList({c.dialog, c.title}));
    EXPECT_TRUE(messages.entries.empty());
}

// The control name becomes the test name, so it must be unique in this table and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CommandOpensDialog,
                         ::testing::Values(OpenCase{"cmdload", false, "frmload", "File Load"},
                                           OpenCase{"mnuload", true, "frmload", "File Load"},
                                           OpenCase{"cmdsave", false, "frmsave", "File Save"},
                                           OpenCase{"mnusave", true, "frmsave", "File Save"},
                                           OpenCase{"cmdbufsum", false, "frmsum", "SUM "},
                                           OpenCase{"cmdblstore", false, "frmstore", "Block Store"},
                                           OpenCase{"mnubufaddr", true, "frmbufaddr",
                                                    "Set Buffer Address"},
                                           OpenCase{"mnuversion", true, "frmversion", "Version"}),
                         [](const auto& row) { return std::string(row.param.control); });

} // namespace
} // namespace quillon::uitest
