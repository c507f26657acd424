// The desktop program's command line and Help -> About: --help and
// --version without a display, FILE opening File Load as a drop does.
#include "records/SimdLevel.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/FrmAbout.h"
#include "ui/main/StartArguments.h"
#include "ui/widgets/FileDrop.h"
#include "ui/widgets/ModalDialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::uitest {
namespace {

using ui::StartArguments;

// Lets a test pass a braced list of literals, which becomes the vector here. The views stay valid
// because string literals live as long as the program.
StartArguments Read(const std::vector<std::string_view>& args) {
    return ui::ReadStartArguments(args);
}

// Checks the reading of arguments alone, with no window or process: which action results, which
// argument becomes the file, and the exact error texts.
TEST(StartArgumentsTest, FileQtOptionsAndMistakes) {
    EXPECT_EQ(Read({}).action, StartArguments::Action::Run);
    EXPECT_EQ(Read({"app.hex"}).file, "app.hex");
    // Qt's options and their values are Qt's, before or after the file.
    const StartArguments qt = Read({"-platform", "offscreen", "app.hex", "-reverse"});
    EXPECT_EQ(qt.action, StartArguments::Action::Run);
    EXPECT_EQ(qt.file, "app.hex");
    EXPECT_EQ(Read({"--", "-odd.hex"}).file, "-odd.hex");
    // After "--" everything is the file, also what looks like an option.
    const StartArguments dashed = Read({"--", "-h"});
    EXPECT_EQ(dashed.action, StartArguments::Action::Run);
    EXPECT_EQ(dashed.file, "-h");
    const std::vector<std::string_view> forQt = {"-reverse", "--", "-platform"};
    // Only "-reverse" is counted. "-platform" stands after "--", so it is no option for Qt, and
    // passing it on would make Qt look for a value.
    EXPECT_EQ(ui::QtArgumentCount(forQt), 1U) << "Qt reads no further than --";
    // A plain file name does not end Qt's part as "--" does, since Qt options may still follow it;
    // both arguments count.
    EXPECT_EQ(ui::QtArgumentCount(std::vector<std::string_view>{"-reverse", "a.hex"}), 2U);
    // Qt's options that take their value after "=".
    for (const std::string_view style : {"--style=fusion", "-style=fusion", "--stylesheet=a.qss"}) {
        const StartArguments joined = Read({style, "app.hex"});
        EXPECT_EQ(joined.action, StartArguments::Action::Run) << style;
        EXPECT_EQ(joined.file, "app.hex") << style;
    }
    // A request for help wins over a mistake, even one that stands before it. The same "--bogus"
    // without "-h" is a usage error in the table below.
    EXPECT_EQ(Read({"app.hex", "--bogus", "-h"}).action, StartArguments::Action::Help);
    EXPECT_EQ(Read({"--version"}).action, StartArguments::Action::Version);
    EXPECT_EQ(Read({"-V"}).action, StartArguments::Action::Version);

    // Arguments and the error expected for them. "-style" fails because it is the last argument
    // and so has no value, while "--bogus=1" is reported whole, with its "=1".
    const std::pair<std::vector<std::string_view>, std::string> usage[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"a.hex", "b.hex"}, "one FILE at most"},
        {{"-style"}, "-style needs a value"},
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
    };
    for (const auto& [args, error] : usage) {
        const StartArguments s = Read(args);
        EXPECT_EQ(s.action, StartArguments::Action::Usage) << error;
        EXPECT_EQ(s.error, error);
    }
}

// No display and no platform named: the program must answer and end
// without looking for either.
TEST(StartProcess, HelpAndVersionNeedNoDisplay) {
    const std::string program = QUILLON_PROGRAM;
    // env -u removes a variable from the child's environment only, so the test's own display
    // settings stay as they are.
    const std::vector<std::string> noDisplay = {
        "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
    // Copies the prefix for each call, so arguments do not pile up: run({"-h"}) starts env, the -u
    // pairs, the program and "-h".
    const auto run = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = noDisplay;
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunProcess(argv);
    };
    const test::ProcessResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quillon " QUILLON_VERSION "\n");
    EXPECT_EQ(version.err, "");
    const test::ProcessResult help = run({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, ui::StartUsageText());
    const test::ProcessResult bad = run({"--bogus"});
    // Status 2 covers both a bad option and a missing file. The text goes to the error stream, and
    // standard output stays empty for scripts that read it.
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "quillon: unknown option '--bogus'\nTry 'quillon --help'.\n");
    // The file is checked before a display is needed; otherwise this run would end with a
    // complaint about the platform instead.
    const test::ProcessResult missing = run({"/nonexistent/app.hex"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "quillon: /nonexistent/app.hex: No such file or directory\n");
    // Qt's options with "=", and a file after "--", are read as such.
    const test::ProcessResult styled = run({"--style=fusion", "/nonexistent/app.hex"});
    EXPECT_EQ(styled.err, "quillon: /nonexistent/app.hex: No such file or directory\n");
    const test::ProcessResult dashed = run({"--", "--version"});
    EXPECT_EQ(dashed.out, "");
    EXPECT_EQ(dashed.err, "quillon: --version: No such file or directory\n");
}

class StartWindow : public ::testing::Test, public MainWindowFixture {};

// What main() does with FILE once the window is up.
TEST_F(StartWindow, AFileOnTheCommandLineOpensFileLoadWithItPicked) {
    test::TempDir dir;
    // A valid Intel HEX file: two data bytes, 11 and 22, at address 2000, then the end record. The
    // checksum brings the record's sum to zero: 02 + 20 + 00 + 00 + 11 + 22 = 55 hex, and 55 + AB
    // = 100.
    const std::string path = dir.write("app.hex", ":022000001122AB\r\n:00000001FF\r\n");
    start();
    QString opened;
    QString picked;
    // Must exist before OpenDrop is called, because the dialog opens inside that call.
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        opened = dialog.objectName();
        picked = Find<QLineEdit>(&dialog, "Text1")->text();
        return QDialog::Rejected;
    });
    ui::OpenDrop(context(), ui::ChooseFile(QString::fromStdString(path)));
    EXPECT_EQ(opened, "frmload");
    // The full path goes in, but the field shows only the name without its directory.
    EXPECT_EQ(picked, "app.hex");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(StartWindow, AboutFollowsVersionAndTellsWhatAReportNeeds) {
    start();
    const QList<QAction*> help = child<QMenu>("mnuhelp")->actions();
    // Stops before the indexing below if the menu is too short. More items may follow these two.
    ASSERT_GE(help.size(), 2);
    EXPECT_EQ(help[0], child<QAction>("mnuversion"));
    EXPECT_EQ(help[1], child<QAction>("mnuabout"));
    EXPECT_EQ(help[1]->text(), "&About");
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "frmabout");
        EXPECT_EQ(dialog.windowTitle(), "About");
        // The order of these names fixes the order of the texts in the final comparison.
        for (const char* name : {"lblname", "lblversion", "lblqt", "lblsimd"}) {
            shown << Find<QLabel>(&dialog, name)->text();
        }
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    child<QAction>("mnuabout")->trigger();
    // The expected word depends on the machine running the test, so it is derived from the active
    // level rather than written down.
    const char* simd = ActiveSimdLevel() == SimdLevel::Avx2   ? "AVX2"
                       : ActiveSimdLevel() == SimdLevel::Sse2 ? "SSE2"
                                                              : "none";
    // qVersion() gives the version of the Qt library loaded at run time, which can differ from the
    // one the program was compiled with.
    EXPECT_EQ(shown, (QStringList{"Quillon", "Version " QUILLON_VERSION,
                                  "Qt " + QString::fromLatin1(qVersion()),
                                  QStringLiteral("Vector instructions: ") + simd}));
}

} // namespace
} // namespace quillon::uitest
