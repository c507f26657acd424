#include "base/AddressText.h"
#include "base/SettingsStore.h"
#include "support/LoaderFixture.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"
#include "ui/dialogs/FrmBufAddr.h"
#include "ui/dialogs/FrmLoad.h"
#include "ui/dialogs/FrmSave.h"
#include "ui/dialogs/FrmStore.h"
#include "ui/dialogs/FrmSum.h"
#include "ui/tools/FrmChecksum.h"
#include "ui/tools/FrmPatch.h"
#include "ui/widgets/QtSettingsStore.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quillon::uitest {
namespace {

// What the store holds, by kind of key. An empty text stands for the
// key's default, so that a row can aim at one dialog check behind another.
struct JunkCase {
    const char* name;
    std::string bufFirst, bufLast; // the image range
    std::string first, last;       // every dialog's range
    std::string recordLength, data, choice, path;

    std::string Value(SettingKey k) const {
        const std::string_view key = k.key;
        if (key == keys::BufFirst.key || key == keys::BufLast.key) {
            return key == keys::BufFirst.key ? bufFirst : bufLast;
        }
        for (SettingKey f : {keys::LoadFirst, keys::SaveFirst, keys::SUMfaddr, keys::storefaddr}) {
            if (key == f.key) {
                return first;
            }
        }
        for (SettingKey l : {keys::LoadLast, keys::SaveLast, keys::SUMladdr, keys::storeladdr}) {
            if (key == l.key) {
                return last;
            }
        }
        if (key == keys::RecordLength.key) {
            return recordLength;
        }
        if (key == keys::storedata.key) {
            return data;
        }
        return k.section == "FilePath" ? path : choice;
    }
};

// One dialog: how it is made, the button that confirms it and every message
// it may answer with. success: what its confirmation shows when the junk
// happens to be usable and no message comes.
struct DialogUnderTest {
    const char* name;
    std::function<std::unique_ptr<QDialog>(ui::AppContext&, QWidget*)> make;
    const char* confirm;
    std::set<QString> ownMessages;
    std::function<bool(QDialog&)> successWithoutMessage = [](QDialog&) { return false; };
    // What the user does before confirming.
    std::function<void(QDialog&)> prepare = [](QDialog&) {};
    // Whether the answer allows the byte at address to have changed.
    std::function<bool(QDialog&, const QString& answer, std::int64_t address)> mayChange =
        [](QDialog&, const QString&, std::int64_t) { return false; };
};

// The file the load dialog finds beside it: four bytes at 00000000.
const std::string kProgram = test::IntelHexLine(0, 0x0000, "01020304") + "\r\n:00000001FF\r\n";

// Block Store fills its range, wrapping round the image's end when the
// first address lies above the last.
bool InStoredRange(QDialog& d, const QString& answer, std::int64_t a) {
    if (answer != "Block Store Complete!") {
        return false;
    }
    const std::int64_t from = HexToAddress(Find<QLineEdit>(&d, "Text1")->text().toStdString());
    const std::int64_t to = HexToAddress(Find<QLineEdit>(&d, "Text2")->text().toStdString());
    return from <= to ? (from <= a && a <= to) : (a >= from || a <= to);
}

template <typename T> std::unique_ptr<QDialog> Make(ui::AppContext& c, QWidget* parent) {
    return std::make_unique<T>(c, parent);
}

std::vector<DialogUnderTest> Dialogs() {
    return {
        {"frmsum",
         Make<ui::FrmSum>,
         "Command1",
         {"First Address Error!", "Last Address Error!", "Address Error!"},
         [](QDialog& d) { return !Find<QLineEdit>(&d, "Text1")->text().isEmpty(); }},
        {"frmstore",
         Make<ui::FrmStore>,
         "Command2",
         {"First Address Error!", "Last Address Error!", "Data Error!", "Address Error",
          "Block Store Complete!"},
         [](QDialog&) { return false; },
         [](QDialog&) {},
         InStoredRange},
        // With the program picked from the directory it shows.
        {"frmload",
         Make<ui::FrmLoad>,
         "Command1",
         {"Select File Name!", "First Address Error!", "Last Address Error!",
          "Offset Address Error!", "OffsetAddress Error!", "Address Error!", "Load Complete!"},
         [](QDialog&) { return false; },
         [](QDialog& d) {
             auto* files = Find<QListWidget>(&d, "File1");
             const auto found = files->findItems(QStringLiteral("prog.hex"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1) << "the load dialog does not show the program";
             QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                               files->visualItemRect(found.front()).center());
         },
         [](QDialog&, const QString& answer, std::int64_t a) {
             return answer == "Load Complete!" && 0 <= a && a <= 3;
         }},
        // With a name typed, so that the checks of the choices are reached.
        // No row may get through them: a completed save would be a bug here.
        {"frmsave",
         Make<ui::FrmSave>,
         "Command5",
         {"FirstAddress Error!", "LastAddress Error!", "Address Error!", "RecordLength Error!",
          "Format Error!", "File Type Error!", "YSM File Format Error!", "Extension Error!"},
         [](QDialog&) { return false; },
         [](QDialog& d) { Find<QLineEdit>(&d, "Text5")->setText(QStringLiteral("junk")); }},
        // Stores into the image only where its store address says.
        {"frmchecksum",
         Make<ui::FrmChecksum>,
         "Command1",
         {"First Address Error!", "Last Address Error!", "Address Error!", "Width Error!",
          "Poly Error!", "Init Error!", "XorOut Error!", "Length Error!", "Store Address Error!",
          "Checksum Stored!"},
         [](QDialog& d) { return !Find<QLineEdit>(&d, "Text7")->text().isEmpty(); },
         [](QDialog&) {},
         [](QDialog& d, const QString& answer, std::int64_t a) {
             const std::int64_t at =
                 HexToAddress(Find<QLineEdit>(&d, "Text8")->text().toStdString());
             return answer == "Checksum Stored!" && at <= a && a < at + 8;
         }},
        // Opens with empty fields whatever the store holds.
        {"frmbufaddr", Make<ui::FrmBufAddr>, "Cmdok", {"FirstAddress Error!"}},
        // No junk is a patch: every row answers with a field's message.
        {"frmpatch",
         Make<ui::FrmPatch>,
         "Command1",
         {"Address Error!", "Data Error!", "First Address Error!", "Last Address Error!"}},
    };
}

class HostileSettings : public testing::TestWithParam<JunkCase>, public MainWindowFixture {
  protected:
    void SetUp() override {
        ClearStoredSettings();
        ui::QtSettingsStore store;
        for (SettingKey k : keys::kAll) {
            store.Write(k, GetParam().Value(k));
        }
        for (SettingKey k : keys::kChecksum) {
            store.Write(k, GetParam().Value(k));
        }
        for (SettingKey k : keys::kPatch) {
            store.Write(k, GetParam().Value(k));
        }
        // A directory that cannot be had leaves the save dialog in the
        // current one: make that a directory of the test's own.
        workDir.write("prog.hex", kProgram);
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(workDir.path().string())));
    }
    void TearDown() override {
        QDir::setCurrent(previousDir);
        EXPECT_EQ(workDir.names(), std::vector<std::string>{"prog.hex"})
            << "a dialog wrote into the current directory";
    }

    test::TempDir workDir;
    QString previousDir;
};

// Whatever the store holds, the program starts on a usable image, every
// dialog opens, and each confirmation answers with one of its own messages;
// the image keeps its range, and only a completed Block Store or load changes
// bytes, and only its own.
TEST_P(HostileSettings, EveryDialogOpensAndAnswersWithItsOwnMessage) {
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const BufferArea& image = state.Buffer;
    ASSERT_GE(image.Size, 0);
    ASSERT_EQ(image.Size, image.Last - image.First + 1);
    const std::int64_t first = image.First;
    const std::int64_t size = image.Size;

    // The dump starts from the image's first address as the window shows it.
    messages.clear();
    click("cmdedit");
    if (messages.texts().isEmpty()) {
        EXPECT_FALSE(dumpLines().isEmpty());
    } else {
        EXPECT_EQ(messages.texts(), QStringList{"Dump Address Error!"});
    }

    for (const DialogUnderTest& d : Dialogs()) {
        SCOPED_TRACE(d.name);
        messages.clear();
        std::unique_ptr<QDialog> dialog = d.make(context(), window.get());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // A stored drive that is no drive is reported as it opens.
        for (const QString& text : messages.texts()) {
            EXPECT_EQ(text, "Device unavailable");
        }
        messages.clear();

        d.prepare(*dialog);
        Find<QPushButton>(dialog.get(), d.confirm)->click();
        const QStringList answers = messages.texts();
        if (answers.isEmpty()) {
            EXPECT_TRUE(d.successWithoutMessage(*dialog)) << "no answer to the confirmation";
        } else {
            ASSERT_EQ(answers.size(), 1) << answers.join(" / ").toStdString();
            EXPECT_TRUE(d.ownMessages.contains(answers.front())) << answers.front();
        }

        ASSERT_EQ(image.First, first);
        ASSERT_EQ(image.Size, size);
        for (std::int64_t a = image.First; a <= image.Last; ++a) {
            if (*image.At(a) != kBlankByte) {
                ASSERT_TRUE(d.mayChange(*dialog, answers.value(0), a))
                    << "the byte at " << a << " changed after " << answers.value(0);
            }
        }
        BlankImage(state.Buffer);
    }
}

std::string Repeat(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

JunkCase Everywhere(const char* name, const std::string& text) {
    return {name, text, text, text, text, text, text, text, text};
}

const std::string kLong(4096, '7');

INSTANTIATE_TEST_SUITE_P(
    Junk, HostileSettings,
    testing::Values(Everywhere("non_hex_text", "GHIJKLMN"),
                    JunkCase{"overlong_texts", kLong, kLong, kLong, kLong, kLong, kLong,
                             Repeat("Object File Only", 500), Repeat("/x", 2000)},
                    // The image range falls back to the default; the dialogs' ranges run
                    // backwards, which Block Store takes as wrapping round the image's end.
                    JunkCase{"negative_size", "00001000", "00000FFE", "0007FFFF", "00000000", "-1",
                             "5A", "", ""},
                    // Last one below first: an image of no bytes, where every check fails.
                    JunkCase{"empty_image", "00001000", "00000FFF", "00001000", "00001000", "10",
                             "5A", "", ""},
                    JunkCase{"whole_address_space", "00000000", "FFFFFFFF", "00000000", "FFFFFFFF",
                             "FFFFFFFF", "FF", "", ""},
                    JunkCase{"unknown_choices", "", "", "", "", "10", "5A", "Object and Nothing",
                             "/no/such/place"},
                    Everywhere("controls_and_non_ascii", "\xC3\x84\xE2\x82\xAC\t\r\n \x01 7"),
                    Everywhere("blanks", "        ")),
    test::RowName());

} // namespace
} // namespace quillon::uitest
