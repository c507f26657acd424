#include "ui/dialogs/SaveNames.h"

#include "support/RowName.h"
#include "support/UiTestHelpers.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using enum FileType;
using enum ObjectFormat;

const QString kDir = QStringLiteral("/data/out");

QString InDir(const char* name) {
    return kDir + QDir::separator() + QString::fromUtf8(name);
}

TEST(SaveNames, ExtensionIsEverythingAfterTheFirstDot) {
    EXPECT_EQ(SaveExtension("a.b.c"), "b.c");
    EXPECT_EQ(SaveExtension("abc.hex"), "hex");
    EXPECT_EQ(SaveExtension(".hex"), "hex");
    EXPECT_EQ(SaveExtension("abc."), "");
    EXPECT_EQ(SaveExtension("abc"), "");
}

TEST(SaveNames, PathGetsOneSeparator) {
    EXPECT_EQ(JoinSavePath(kDir, "abc"), InDir("abc"));
    EXPECT_EQ(JoinSavePath(kDir + QDir::separator(), "abc"), InDir("abc"));
    EXPECT_EQ(JoinSavePath("/", "abc"), "/abc");
}

struct NamesCase {
    const char* name;
    FileType type;
    ObjectFormat format;
    const char* entered;
    const char* fileName; // nullptr: "Extension Error!"
    const char* object = nullptr;
    const char* sum = nullptr;
    const char* objectQuestion = nullptr; // pairs only
    const char* sumQuestion = nullptr;
};

void PrintTo(const NamesCase& c, std::ostream* os) {
    *os << c.name;
}

class DeriveNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(DeriveNames, FollowTheFileTypeRules) {
    const NamesCase& c = GetParam();
    const std::optional<SaveNames> names = DeriveSaveNames(c.type, c.format, kDir, c.entered);
    if (c.fileName == nullptr) {
        EXPECT_FALSE(names.has_value());
        return;
    }
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->fileName, c.fileName);

    const auto check = [&](const std::optional<SaveTarget>& target, const char* name,
                           const char* question) {
        if (name == nullptr) {
            EXPECT_FALSE(target.has_value());
            return;
        }
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->name, name);
        EXPECT_EQ(target->path, InDir(name));
        EXPECT_EQ(target->question, question != nullptr ? question : "Over Write?");
    };
    check(names->object, c.object, c.objectQuestion);
    check(names->sum, c.sum, c.sumQuestion);
}

INSTANTIATE_TEST_SUITE_P(
    SaveNames, DeriveNames,
    ::testing::Values(
        NamesCase{"object_appends_format", ObjectOnly, IntelHex, "abc", "abc.HEX", "abc.HEX"},
        NamesCase{"object_other_format", ObjectOnly, Binary, "abc.hex", nullptr},
        NamesCase{"object_other_format_S", ObjectOnly, IntelHex, "abc.s", nullptr},
        NamesCase{"object_own_format", ObjectOnly, Binary, "abc.bin", "abc.bin", "abc.bin"},
        NamesCase{"object_any_extension", ObjectOnly, Binary, "abc.txt", "abc.txt", "abc.txt"},
        NamesCase{"object_ysm_extension", ObjectOnly, IntelHex, "abc.YSM", "abc.YSM", "abc.YSM"},
        NamesCase{"object_two_dots", ObjectOnly, SRecord, "a.b.c", "a.b.c", "a.b.c"},
        NamesCase{"object_trailing_dot", ObjectOnly, SRecord, "abc.", "abc..S", "abc..S"},
        NamesCase{"sum_appends_ysm", SumOnly, IntelHex, "abc", "abc.YSM", nullptr, "abc.YSM"},
        NamesCase{"sum_format_extension", SumOnly, Binary, "abc.HEX", "abc.HEX", nullptr,
                  "abc.HEX"},
        NamesCase{"pair_appends", ObjectAndSum, IntelHex, "abc", "abc.HEX", "abc.HEX", "abc.YSM",
                  "abc.HEX File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_bin", ObjectAndSum, Binary, "abc", "abc.BIN", "abc.BIN", "abc.YSM",
                  "abc.BIN File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_ysm", ObjectAndSum, IntelHex, "abc.YSM", "abc.YSM", "abc.HEX", "abc.YSM",
                  "abc.HEX File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_ysm_lower_case", ObjectAndSum, SRecord, "abc.ysm", "abc.ysm", "abc.S",
                  "abc.ysm", "abc.S File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_own_format", ObjectAndSum, IntelHex, "abc.hex", "abc.hex", "abc.hex",
                  "abc.YSM", "abc.HEX File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_other_format", ObjectAndSum, IntelHex, "abc.S", nullptr},
        NamesCase{"pair_other_format_hex", ObjectAndSum, SRecord, "abc.hex", nullptr},
        // The question names the object file that is written, not stem + format.
        NamesCase{"pair_any_extension", ObjectAndSum, IntelHex, "abc.dat", "abc.dat", "abc.dat",
                  "abc.YSM", "abc.dat File Over Write?", "abc.YSM File Over Write?"},
        NamesCase{"pair_two_dots", ObjectAndSum, Binary, "a.b.c", "a.b.c", "a.b.c", "a.YSM",
                  "a.b.c File Over Write?", "a.YSM File Over Write?"}),
    test::RowName());

} // namespace
} // namespace quillon::ui
