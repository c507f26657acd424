#include "support/UiTestHelpers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace quillon::uitest {
namespace {

const QString kFullLineOfFF = QString(32, QLatin1Char('F'));

// One press: the keys typed into txteditaddr first (nullptr: leave the field
// as it is), then the button: 'D' "Dump", '+' or '-'.
struct Press {
    const char* typed;
    char button;
};

struct DumpCase {
    const char* name;
    const char* first; // image range
    const char* last;
    std::vector<Press> presses;
    const char* field;     // txteditaddr afterwards
    const char* firstLine; // address of the first line shown, nullptr: list empty
    int lines;
    int errors; // "Dump Address Error!" boxes
};

class DumpView : public ::testing::TestWithParam<DumpCase>, public MainWindowFixture {
  protected:
    void SetUp() override { ClearStoredSettings(); }
    void press(const Press& p) {
        if (p.typed != nullptr) {
            type("txteditaddr", QString::fromLatin1(p.typed));
        }
        switch (p.button) {
        case 'D':
            click("cmdedit");
            break;
        case '+':
            click("cmdeditplus");
            break;
        case '-':
            click("cmdeditminus");
            break;
        default:
            FAIL() << "unknown button " << p.button;
        }
    }
};

TEST_P(DumpView, ShowsLinesFromTheCheckedAddress) {
    const DumpCase& c = GetParam();
    startWithRange(c.first, c.last);
    for (const Press& p : c.presses) {
        press(p);
    }
    EXPECT_EQ(text("txteditaddr"), c.field);
    const QStringList lines = dumpLines();
    ASSERT_EQ(lines.size(), c.lines) << lines.join('\n').toStdString();
    if (c.firstLine != nullptr) {
        EXPECT_TRUE(lines[0].startsWith(QString::fromLatin1(c.firstLine) + "  ")) << lines[0];
    }
    EXPECT_EQ(messages.texts(), QStringList(c.errors, QStringLiteral("Dump Address Error!")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpView,
    ::testing::Values(DumpCase{"typed_address_completed",
                               "00000000",
                               "0007FFFF",
                               {{"100", 'D'}},
                               "00000100",
                               "00000100",
                               7,
                               0},
                      DumpCase{"near_the_end_six_lines",
                               "00000000",
                               "0007FFFF",
                               {{"7ffa0", 'D'}},
                               "0007FFA0",
                               "0007FFA0",
                               6,
                               0},
                      DumpCase{"plus_steps_then_stops",
                               "00000000",
                               "0007FFFF",
                               {{"7FF80", 'D'}, {nullptr, '+'}},
                               "0007FF90",
                               "0007FF90",
                               7,
                               0},
                      DumpCase{"plus_at_the_end_stays",
                               "00000000",
                               "0007FFFF",
                               {{"7FF80", 'D'}, {nullptr, '+'}, {nullptr, '+'}},
                               "0007FF90",
                               "0007FF90",
                               7,
                               0},
                      DumpCase{"minus_snaps_to_first",
                               "00000000",
                               "0007FFFF",
                               {{"8", 'D'}, {nullptr, '-'}},
                               "00000000",
                               "00000000",
                               7,
                               0},
                      DumpCase{"minus_by_sixteen",
                               "00000000",
                               "0007FFFF",
                               {{"10", 'D'}, {nullptr, '-'}},
                               "00000000",
                               "00000000",
                               7,
                               0},
                      DumpCase{"minus_at_first_stays",
                               "00000000",
                               "0007FFFF",
                               {{"0", 'D'}, {nullptr, '-'}},
                               "00000000",
                               "00000000",
                               7,
                               0},
                      DumpCase{"minus_snaps_to_an_image_first",
                               "00010000",
                               "0001FFFF",
                               {{"10000", 'D'}, {"10004", '-'}},
                               "00010000",
                               "00010000",
                               7,
                               0},
                      // "+" steps before it checks: an address just below the image is
                      // stepped into it; "-" checks the typed address first and refuses.
                      DumpCase{"plus_steps_into_the_image",
                               "00010000",
                               "0001FFFF",
                               {{"10000", 'D'}, {"FFF0", '+'}},
                               "00010000",
                               "00010000",
                               7,
                               0},
                      DumpCase{"minus_refuses_below_the_image",
                               "00010000",
                               "0001FFFF",
                               {{"10000", 'D'}, {"FFF8", '-'}},
                               "0000FFF8",
                               "00010000",
                               7,
                               1},
                      DumpCase{"outside_keeps_completed_text",
                               "00010000",
                               "0001FFFF",
                               {{"0", 'D'}},
                               "00000000",
                               nullptr,
                               0,
                               1},
                      DumpCase{"beyond_last_leaves_the_list",
                               "00000000",
                               "0007FFFF",
                               {{"0", 'D'}, {"80000", 'D'}},
                               "00080000",
                               "00000000",
                               7,
                               1},
                      DumpCase{"plus_beyond_last_refused",
                               "00000000",
                               "0007FFFF",
                               {{"0", 'D'}, {"80000", '+'}},
                               "00080000",
                               "00000000",
                               7,
                               1},
                      DumpCase{"empty_field_each_button",
                               "00000000",
                               "0007FFFF",
                               {{"0", 'D'}, {"", 'D'}, {"", '+'}, {"", '-'}},
                               "",
                               "00000000",
                               7,
                               3}),
    [](const auto& row) { return std::string(row.param.name); });

class DumpLinesShown : public ::testing::Test, public MainWindowFixture {
  protected:
    void SetUp() override { ClearStoredSettings(); }
};

TEST_F(DumpLinesShown, SevenFullLinesOfTheImageBytes) {
    start();
    for (int i = 0; i < 16; ++i) {
        state.Buffer.Bytes[i] = static_cast<std::uint8_t>(i);
    }
    click("cmdedit");
    const QStringList lines = dumpLines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "00000000  000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(lines[6], "00000060  " + kFullLineOfFF);
    EXPECT_TRUE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdeditminus")->isEnabled());
}

TEST_F(DumpLinesShown, LinesStopAtTheLastAddress) {
    start();
    type("txteditaddr", "7FFF8");
    click("cmdedit");
    EXPECT_EQ(dumpLines(), QStringList{"0007FFF8  FFFFFFFFFFFFFFFF"});
    EXPECT_EQ(dumpLines()[0].size(), 26);

    type("txteditaddr", "7FFA0");
    click("cmdedit");
    const QStringList lines = dumpLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[5], "0007FFF0  " + kFullLineOfFF);
}

TEST_F(DumpLinesShown, OneByteImage) {
    startWithRange("00010000", "00010000");
    state.Buffer.Bytes[0] = 0x5A;
    click("cmdedit");
    EXPECT_EQ(dumpLines(), QStringList{"00010000  5A"});
    click("cmdeditplus");
    click("cmdeditminus");
    EXPECT_EQ(dumpLines(), QStringList{"00010000  5A"});
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(DumpLinesShown, ErrorsLeaveTheButtonsAsTheyWere) {
    start();
    type("txteditaddr", "80000");
    click("cmdedit");
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    type("txteditaddr", "0");
    click("cmdedit");
    type("txteditaddr", "80000");
    click("cmdeditplus");
    EXPECT_TRUE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdeditminus")->isEnabled());
}

// A pasted address that is no hex text keeps its form and is refused by every
// button, "+" and "-" without stepping.
TEST_F(DumpLinesShown, AddressThatIsNoHexTextIsRefused) {
    start();
    type("txteditaddr", "100");
    click("cmdedit");
    const QStringList shown = dumpLines();
    for (const char* button : {"cmdedit", "cmdeditplus", "cmdeditminus"}) {
        SCOPED_TRACE(button);
        messages.clear();
        child<QLineEdit>("txteditaddr")->setText(QStringLiteral("12G4"));
        click(button);
        EXPECT_EQ(messages.texts(), QStringList{"Dump Address Error!"});
        EXPECT_EQ(text("txteditaddr"), "12G4");
        EXPECT_EQ(dumpLines(), shown);
    }
}

TEST_F(DumpLinesShown, ImageChangesEmptyTheView) {
    start();
    window->setCurrentFile(QStringLiteral("prog.hex"));
    click("cmdedit");
    ASSERT_EQ(dumpLines().size(), 7);
    window->resetDump();
    EXPECT_TRUE(dumpLines().isEmpty());
    EXPECT_FALSE(child<QPushButton>("cmdeditplus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdeditminus")->isEnabled());
    EXPECT_EQ(text("Text1"), "prog.hex");
}

} // namespace
} // namespace quillon::uitest
