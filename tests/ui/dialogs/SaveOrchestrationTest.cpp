#include "ui/dialogs/SaveOrchestration.h"

#include "support/FakeSaveDialog.h"
#include "support/RowName.h"
#include "support/TempDir.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::ui {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using uitest::FakeSaveDialog;
using Strings = std::vector<std::string>;

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last line each writer puts into its file, to tell which wrote it.
constexpr std::string_view kHexEnd = ":00000001FF\r\n";
constexpr std::string_view kSRecordEnd = "S9030000FC\r\n";
constexpr std::string_view kSumEnd = "S70500000000FA\r\n";

class Save : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::ClearStoredSettings();
        ASSERT_TRUE(CreateImage(state.Buffer, 0x00000000, 0x0007FFFF));
        dialog.directory = QString::fromStdString(dir.path().string());
    }

    SaveOutcome Run() { return RunSave(dialog, state, settings); }

    // The eight settings of a completed save, from the dialog's fields.
    Strings StoredFields() const {
        const auto w = [](const char* key, const QString& value) {
            return key + ("=" + value.toStdString());
        };
        return {w("Address/SaveFirst", dialog.first),
                w("Address/SaveLast", dialog.last),
                w("Address/RecordLength", dialog.recordLength),
                w("Format/FileType", dialog.fileType),
                w("Format/ObjectFileFormat", dialog.format),
                w("Format/YSMFileFormat", dialog.sumFormat),
                w("FilePath/SaveDrive", dialog.drive),
                w("FilePath/SaveDir", dialog.directory)};
    }

    // A save that stopped or failed leaves the dialog open with nothing stored.
    void ExpectLeftOpen() const {
        EXPECT_FALSE(dialog.closed);
        EXPECT_TRUE(settings.writes.empty());
        EXPECT_EQ(state.ErrorFlag, kErrorNone);
        ASSERT_FALSE(dialog.events.empty());
    }

    TempDir dir;
    SharedState state;
    uitest::RecordingSettingsStore settings;
    FakeSaveDialog dialog;
};

// --- Validation ------------------------------------------------------------

struct RefusalCase {
    const char* name;
    const char* message;
    const char* first = "00000000";
    const char* last = "0000000F";
    const char* recordLength = "10";
    const char* fileName = "abc";
    const char* type = "Object File Only";
    const char* format = "HEX";
    const char* sum = "8-8SUM";
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveRefusal : public Save, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SaveRefusal, ShowsTheFirstFailingCheckAndWritesNothing) {
    const RefusalCase& c = GetParam();
    dialog.first = c.first;
    dialog.last = c.last;
    dialog.recordLength = c.recordLength;
    dialog.fileName = c.fileName;
    dialog.fileType = c.type;
    dialog.format = c.format;
    dialog.sumFormat = c.sum;

    EXPECT_EQ(Run(), SaveOutcome::Refused);

    EXPECT_EQ(dialog.events,
              (Strings{"busy on", "busy off", std::string("message: ") + c.message}));
    EXPECT_TRUE(dir.names().empty());
    ExpectLeftOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Order, SaveRefusal,
    ::testing::Values(
        RefusalCase{.name = "both_addresses_empty",
                    .message = "FirstAddress Error!",
                    .first = "",
                    .last = ""},
        RefusalCase{.name = "last_empty", .message = "LastAddress Error!", .last = ""},
        RefusalCase{.name = "first_above_last_before_record_length",
                    .message = "Address Error!",
                    .first = "00001000",
                    .last = "00000FFF",
                    .recordLength = ""},
        RefusalCase{
            .name = "record_length_0_hex", .message = "RecordLength Error!", .recordLength = "0"},
        RefusalCase{.name = "record_length_00_s",
                    .message = "RecordLength Error!",
                    .recordLength = "00",
                    .format = "S"},
        RefusalCase{.name = "record_length_empty_hex",
                    .message = "RecordLength Error!",
                    .recordLength = ""},
        RefusalCase{.name = "record_length_above_ff_hex",
                    .message = "RecordLength Error!",
                    .recordLength = "100"},
        RefusalCase{.name = "record_length_above_ff_s",
                    .message = "RecordLength Error!",
                    .recordLength = "1FF",
                    .format = "s"},
        RefusalCase{.name = "record_length_before_range",
                    .message = "RecordLength Error!",
                    .first = "00080000",
                    .last = "00080001",
                    .recordLength = "0"},
        // A stored or pasted address that is no hex text is refused by its
        // own field's check, not read as the digits in front of the junk.
        RefusalCase{.name = "first_not_hex", .message = "FirstAddress Error!", .first = "12G4"},
        RefusalCase{.name = "last_not_hex_after_record_length",
                    .message = "RecordLength Error!",
                    .last = "7FFF ",
                    .recordLength = "0"},
        RefusalCase{.name = "last_not_hex", .message = "LastAddress Error!", .last = "7FFF "},
        RefusalCase{.name = "first_outside_before_name",
                    .message = "FirstAddress Error!",
                    .first = "00080000",
                    .last = "00080010",
                    .fileName = ""},
        RefusalCase{.name = "last_outside_before_name",
                    .message = "LastAddress Error!",
                    .last = "00080000",
                    .fileName = ""},
        RefusalCase{.name = "name_empty_before_format",
                    .message = "Enter or Select File Name!",
                    .fileName = "",
                    .format = "XYZ"},
        RefusalCase{.name = "format_before_type",
                    .message = "Format Error!",
                    .type = "Object",
                    .format = "XYZ"},
        RefusalCase{.name = "type_before_sum_format",
                    .message = "File Type Error!",
                    .type = "Object",
                    .sum = "8-32SUM"},
        RefusalCase{.name = "sum_format_whatever_the_type",
                    .message = "YSM File Format Error!",
                    .sum = "8-32SUM"},
        RefusalCase{.name = "extension_of_other_format",
                    .message = "Extension Error!",
                    .fileName = "abc.hex",
                    .format = "BIN"},
        RefusalCase{.name = "extension_of_other_format_pair",
                    .message = "Extension Error!",
                    .fileName = "abc.hex",
                    .type = "Object and YSM File",
                    .format = "S"}),
    test::RowName());

TEST_F(Save, CompletesAddressesBeforeAnyOtherCheck) {
    dialog.first = "1";
    dialog.last = "7FFFF";
    dialog.fileName = "";

    EXPECT_EQ(Run(), SaveOutcome::Refused);

    EXPECT_EQ(dialog.messages(), Strings{"Enter or Select File Name!"});
    EXPECT_EQ(dialog.first, "00000001");
    EXPECT_EQ(dialog.last, "0007FFFF");
    EXPECT_EQ(state.SaveFirstAddr, 0x1);
    EXPECT_EQ(state.SaveLastAddr, 0x7FFFF);
}

// --- Completed saves -------------------------------------------------------

enum class Kind { Bin, Hex, SRecord, Sum };

struct WrittenFile {
    const char* name;
    Kind kind;
};

struct CompletedCase {
    const char* name;
    const char* type;
    const char* format;
    const char* entered;
    const char* message;
    const char* fileNameAfter;
    std::vector<WrittenFile> files; // sorted by name
    const char* recordLength = "10";
    const char* sum = "8-8SUM";
};

void PrintTo(const CompletedCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveCompleted : public Save, public ::testing::WithParamInterface<CompletedCase> {};

TEST_P(SaveCompleted, WritesReportsStoresAndCloses) {
    const CompletedCase& c = GetParam();
    dialog.fileType = c.type;
    dialog.format = c.format;
    dialog.fileName = c.entered;
    dialog.recordLength = c.recordLength;
    dialog.sumFormat = c.sum;

    EXPECT_EQ(Run(), SaveOutcome::Completed);

    // The message comes while the busy state is still on.
    EXPECT_EQ(dialog.events,
              (Strings{"busy on", std::string("message: ") + c.message, "busy off", "close"}));
    EXPECT_EQ(dialog.fileName, c.fileNameAfter);
    EXPECT_EQ(settings.writes, StoredFields());
    EXPECT_EQ(state.ErrorFlag, kErrorNone);

    Strings expectedNames;
    for (const WrittenFile& f : c.files) {
        expectedNames.emplace_back(f.name);
        const std::string bytes = ReadFileBytes(dir.file(f.name));
        switch (f.kind) {
        case Kind::Bin:
            EXPECT_EQ(bytes, std::string(16, '\xFF')) << f.name;
            break;
        case Kind::Hex:
            EXPECT_TRUE(EndsWith(bytes, kHexEnd)) << f.name;
            break;
        case Kind::SRecord:
            EXPECT_TRUE(EndsWith(bytes, kSRecordEnd)) << f.name;
            break;
        case Kind::Sum:
            EXPECT_TRUE(EndsWith(bytes, kSumEnd)) << f.name;
            break;
        }
    }
    EXPECT_EQ(dir.names(), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    FileTypes, SaveCompleted,
    ::testing::Values(CompletedCase{"object_bin",
                                    "Object File Only",
                                    "BIN",
                                    "abc",
                                    "BIN File Save Complete!",
                                    "abc.BIN",
                                    {{"abc.BIN", Kind::Bin}}},
                      CompletedCase{"object_hex",
                                    "Object File Only",
                                    "HEX",
                                    "abc",
                                    "HEX File Save Complete!",
                                    "abc.HEX",
                                    {{"abc.HEX", Kind::Hex}}},
                      CompletedCase{"object_s",
                                    "Object File Only",
                                    "S",
                                    "abc",
                                    "S File Save Complete!",
                                    "abc.S",
                                    {{"abc.S", Kind::SRecord}}},
                      CompletedCase{"object_any_extension",
                                    "Object File Only",
                                    "BIN",
                                    "abc.txt",
                                    "BIN File Save Complete!",
                                    "abc.txt",
                                    {{"abc.txt", Kind::Bin}}},
                      // BIN ignores the record length field, also when it is empty.
                      CompletedCase{"object_bin_empty_record_length",
                                    "Object File Only",
                                    "BIN",
                                    "abc",
                                    "BIN File Save Complete!",
                                    "abc.BIN",
                                    {{"abc.BIN", Kind::Bin}},
                                    ""},
                      CompletedCase{"sum_only",
                                    "YSM File Only",
                                    "HEX",
                                    "abc",
                                    "YSM File Save Complete!",
                                    "abc.YSM",
                                    {{"abc.YSM", Kind::Sum}}},
                      CompletedCase{"sum_only_under_format_name",
                                    "YSM File Only",
                                    "BIN",
                                    "abc.HEX",
                                    "YSM File Save Complete!",
                                    "abc.HEX",
                                    {{"abc.HEX", Kind::Sum}}},
                      CompletedCase{"pair_bin",
                                    "Object and YSM File",
                                    "BIN",
                                    "abc",
                                    "BIN and YSM File Save Complete!",
                                    "abc.BIN",
                                    {{"abc.BIN", Kind::Bin}, {"abc.YSM", Kind::Sum}}},
                      CompletedCase{"pair_hex",
                                    "Object and YSM File",
                                    "HEX",
                                    "abc",
                                    "HEX and YSM File Save Complete!",
                                    "abc.HEX",
                                    {{"abc.HEX", Kind::Hex}, {"abc.YSM", Kind::Sum}},
                                    "10",
                                    "8-16SUM"},
                      CompletedCase{"pair_s_from_ysm_name",
                                    "Object and YSM File",
                                    "S",
                                    "abc.YSM",
                                    "S and YSM File Save Complete!",
                                    "abc.YSM",
                                    {{"abc.S", Kind::SRecord}, {"abc.YSM", Kind::Sum}}},
                      CompletedCase{"pair_any_extension",
                                    "Object and YSM File",
                                    "HEX",
                                    "abc.dat",
                                    "HEX and YSM File Save Complete!",
                                    "abc.dat",
                                    {{"abc.YSM", Kind::Sum}, {"abc.dat", Kind::Hex}}},
                      CompletedCase{"pair_two_dots",
                                    "Object and YSM File",
                                    "S",
                                    "a.b.c",
                                    "S and YSM File Save Complete!",
                                    "a.b.c",
                                    {{"a.YSM", Kind::Sum}, {"a.b.c", Kind::SRecord}}},
                      // Choices typed in another case are accepted and stored as typed.
                      CompletedCase{"lower_case_choices",
                                    "object file only",
                                    "hex",
                                    "abc",
                                    "HEX File Save Complete!",
                                    "abc.HEX",
                                    {{"abc.HEX", Kind::Hex}},
                                    "10",
                                    "16-16sum"}),
    test::RowName());

// --- Existing files --------------------------------------------------------

TEST_F(Save, AsksBeforeReplacingAFileThatIsOnlyOnDisk) {
    const std::string old = dir.write("abc.HEX", "old");
    dialog.answers = {Answer::No};

    EXPECT_EQ(Run(), SaveOutcome::Declined);

    EXPECT_EQ(dialog.events, (Strings{"busy on", "hourglass off", "ask: Over Write?", "busy off"}));
    EXPECT_EQ(ReadFileBytes(old), "old");
    EXPECT_EQ(dialog.fileName, "abc.HEX"); // the appended extension stays
    ExpectLeftOpen();
}

TEST_F(Save, AsksAboutANameTheListShowsInAnotherCase) {
    dialog.listed = {"ABC.hex"};
    dialog.answers = {Answer::No};

    EXPECT_EQ(Run(), SaveOutcome::Declined);

    EXPECT_EQ(dialog.questions(), Strings{"Over Write?"});
    EXPECT_TRUE(dir.names().empty());
    ExpectLeftOpen();
}

TEST_F(Save, YesReplacesTheFile) {
    const std::string old = dir.write("abc.YSM", "old");
    dialog.fileType = "YSM File Only";
    dialog.answers = {Answer::Yes};

    EXPECT_EQ(Run(), SaveOutcome::Completed);

    EXPECT_EQ(dialog.events,
              (Strings{"busy on", "hourglass off", "ask: Over Write?", "hourglass on",
                       "message: YSM File Save Complete!", "busy off", "close"}));
    EXPECT_TRUE(EndsWith(ReadFileBytes(old), kSumEnd));
}

TEST_F(Save, PairAsksAboutEachFileAndNoToTheSecondWritesNeither) {
    const std::string bin = dir.write("abc.BIN", "old bin");
    const std::string sum = dir.write("abc.YSM", "old sum");
    dialog.fileType = "Object and YSM File";
    dialog.format = "BIN";
    dialog.listed = {"abc.BIN", "abc.YSM"};
    dialog.answers = {Answer::Yes, Answer::No};

    EXPECT_EQ(Run(), SaveOutcome::Declined);

    EXPECT_EQ(dialog.events,
              (Strings{"busy on", "hourglass off", "ask: abc.BIN File Over Write?", "hourglass on",
                       "hourglass off", "ask: abc.YSM File Over Write?", "busy off"}));
    EXPECT_EQ(ReadFileBytes(bin), "old bin");
    EXPECT_EQ(ReadFileBytes(sum), "old sum");
    ExpectLeftOpen();
}

TEST_F(Save, PairAsksAboutTheObjectFileActuallyWritten) {
    // abc.HEX is not written under the name abc.dat, so it is not asked about.
    const std::string hex = dir.write("abc.HEX", "old hex");
    const std::string dat = dir.write("abc.dat", "old dat");
    dialog.fileType = "Object and YSM File";
    dialog.fileName = "abc.dat";
    dialog.answers = {Answer::Yes};

    EXPECT_EQ(Run(), SaveOutcome::Completed);

    EXPECT_EQ(dialog.questions(), Strings{"abc.dat File Over Write?"});
    EXPECT_EQ(ReadFileBytes(hex), "old hex");
    EXPECT_TRUE(EndsWith(ReadFileBytes(dat), kHexEnd));
}

// abc.HEX did not exist, so nobody was asked about it; another program
// creates it while the question about abc.YSM is open. It is not replaced.
TEST_F(Save, AnObjectFileThatAppearedDuringTheQuestionIsKept) {
    dir.write("abc.YSM", "old sum");
    dialog.fileType = "Object and YSM File";
    dialog.answers = {Answer::Yes};
    dialog.whileAsking = [&](const std::string&) { dir.write("abc.HEX", "theirs"); };

    EXPECT_EQ(Run(), SaveOutcome::Failed);

    EXPECT_EQ(dialog.questions(), Strings{"abc.YSM File Over Write?"});
    ASSERT_EQ(dialog.workerMessages.size(), 1U);
    EXPECT_EQ(dialog.workerMessages[0].text, "File Write Error!");
    EXPECT_EQ(dialog.workerMessages[0].file, dir.file("abc.HEX"));
    EXPECT_EQ(dialog.workerMessages[0].detail, "File exists");
    EXPECT_EQ(ReadFileBytes(dir.file("abc.HEX")), "theirs");
    EXPECT_EQ(ReadFileBytes(dir.file("abc.YSM")), "old sum");
    EXPECT_EQ(dir.names(), (Strings{"abc.HEX", "abc.YSM"}));
    ExpectLeftOpen();
}

// --- Writer failures -------------------------------------------------------

TEST_F(Save, SumFileFollowsARefusedRecordLengthAndTheNextSaveStandsAlone) {
    dialog.fileType = "Object and YSM File";
    dialog.format = "S";
    dialog.last = "000001FF";
    dialog.recordLength = "FD"; // a full S1 record would need a count of 100

    EXPECT_EQ(Run(), SaveOutcome::Failed);

    ASSERT_EQ(dialog.workerMessages.size(), 1U);
    EXPECT_EQ(dialog.workerMessages[0].kind, MessageKind::RecordLengthError);
    EXPECT_TRUE(dialog.messages().empty()); // no completion message
    EXPECT_TRUE(EndsWith(ReadFileBytes(dir.file("abc.YSM")), kSumEnd));
    EXPECT_EQ(dialog.events.back(), "busy off");
    ExpectLeftOpen();

    // The user picks HEX and retypes the name; this save reports only itself.
    dialog.format = "HEX";
    dialog.fileName = "abc";
    dialog.listed = {"abc.YSM"};
    dialog.answers = {Answer::Yes};
    dialog.events.clear();
    EXPECT_EQ(Run(), SaveOutcome::Completed);
    EXPECT_EQ(dialog.messages(), Strings{"HEX and YSM File Save Complete!"});
    EXPECT_EQ(settings.writes, StoredFields());
}

TEST_F(Save, UnwritableDirectoryReportsTheFileOnceAndStoresNothing) {
    dialog.directory = QString::fromStdString(dir.file("missing"));
    dialog.fileType = "Object and YSM File";

    EXPECT_EQ(Run(), SaveOutcome::Failed);

    // The SUM file is not attempted after its object file could not be written.
    ASSERT_EQ(dialog.workerMessages.size(), 1U);
    EXPECT_EQ(dialog.workerMessages[0].kind, MessageKind::WriteError);
    EXPECT_NE(dialog.workerMessages[0].file.find("abc.HEX"), std::string::npos);
    EXPECT_TRUE(dialog.messages().empty());
    EXPECT_TRUE(dir.names().empty());
    ExpectLeftOpen();
}

} // namespace
} // namespace quillon::ui
