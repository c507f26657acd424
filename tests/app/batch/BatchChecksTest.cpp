// Each step checks its fields as its dialog does, in the dialog's order and
// with the dialog's message; a failed check is exit status 1 and no later
// step runs.
#include "app/batch/BatchRunner.h"
#include "app/batch/BatchTestSupport.h"
#include "support/RowName.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// One row of the tables below: a command line with a bad field and the error it must give. In args
// and message a leading '@' marks a file in the test's own directory.
struct CheckCase {
    std::string name;
    // Holds the options up to the failing step; the test adds a further step itself. An --image
    // option sets up the image and is not counted, so the step after it is still step 1.
    std::vector<std::string> args;
    // Kept without the final newline, which the comparison adds. ROW puts the program's prefix in
    // front, so the rows give just the part after it.
    std::string message; // the whole stderr line
};

// GoogleTest finds this by argument lookup and prints the row's name for a failing case instead of
// a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// Has no state of its own: every suite below feeds its rows to the same test body, so a new check
// needs a row and no new code.
class BatchFieldCheck : public ::testing::TestWithParam<CheckCase> {};

// Runs the row's command line with one more step at the end, then checks three things: the exit
// status, the exact error text and that the added step left no file. Comparing the whole of stderr
// also catches a second message, for instance when checking goes on after the first bad field.
TEST_P(BatchFieldCheck, FailsWithTheDialogsMessage) {
    TempDir dir;
    // A copy, because GetParam returns a const row and the extra step has to be appended.
    std::vector<std::string> args = GetParam().args;
    // A later step that would leave a trace shows whether anything ran after.
    args.insert(args.end(), {"--save", "@after.bin", "--format", "BIN"});
    const BatchRun run = RunBatchArgs(dir, args);
    EXPECT_EQ(run.status, batch::kExitStepFailed);
    std::string message = GetParam().message;
    // Puts the real path where the message has an '@' name. In "quillon-batch: @o.s: Record..."
    // the '@' is at 15 and the next colon at 19, so the 4 characters "@o.s" give way to the path
    // of "o.s". The search for the colon starts at the '@' because the program's prefix has a
    // colon too. Just the first '@' is replaced, and a colon must follow the name, or the rest of
    // the line would be taken as part of it.
    if (const std::size_t at = message.find('@'); at != std::string::npos) {
        const std::size_t end = message.find(':', at);
        message.replace(at, end - at, dir.file(message.substr(at + 1, end - at - 1)));
    }
    EXPECT_EQ(run.err, message + "\n");
    // The added save would have made this file, so its absence shows that the run stopped at the
    // failed step.
    EXPECT_FALSE(std::filesystem::exists(dir.file("after.bin")));
}

// "(step N, --option)" says which step failed when one line holds several.
#define ROW(name, message, ...)                                                                    \
    CheckCase {                                                                                    \
        name, {__VA_ARGS__}, "quillon-batch: " message                                             \
    }

// The messages name --image without a step number, as the range is not a step. With both ends
// empty the first is the one reported. The last two rows test the size limit: 80000000-FFFFFFFF
// holds 80000000 bytes, one more than the 7FFFFFFF allowed, so a high start address does not make
// room for a larger image.
INSTANTIATE_TEST_SUITE_P(
    SetBufferAddress, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "FirstAddress Error! (--image)", "--image", "-7FFFF", "--dump", "0"),
        ROW("last_empty", "LastAddress Error! (--image)", "--image", "0-", "--dump", "0"),
        ROW("both_empty", "FirstAddress Error! (--image)", "--image", "-", "--dump", "0"),
        ROW("first_above_last", "Address Error (first 00020000 is above last 0001FFFF) (--image)",
            "--image", "20000-1FFFF", "--dump", "0"),
        ROW("whole_address_space",
            "Out of Memory (an image holds at most 7FFFFFFF (2,147,483,647) bytes) (--image)",
            "--image", "0-FFFFFFFF", "--dump", "0"),
        ROW("one_byte_over_the_limit_high_up",
            "Out of Memory (an image holds at most 7FFFFFFF (2,147,483,647) bytes) (--image)",
            "--image", "80000000-FFFFFFFF", "--dump", "80000000")),
    RowName{});

// Without --image the image is 00000000-0007FFFF, so 80000 is the first address past its end. An
// empty offset and a malformed one differ in their message: "Offset Address" against
// "OffsetAddress". Rows with two bad fields fix the order of the checks: "1+" is reported although
// the window 80000-80000 is outside too, and of that window's two bad ends the first is named. The
// reversed windows lie inside their image, so that the order of the ends is their one fault.
INSTANTIATE_TEST_SUITE_P(
    FileLoad, BatchFieldCheck,
    ::testing::Values(
        ROW("no_file_name", "Select File Name! (step 1, --load)", "--load", ""),
        ROW("first_empty", "First Address Error! (step 1, --load)", "--load", "@f.hex", "--window",
            "-FF"),
        ROW("last_empty", "Last Address Error! (step 1, --load)", "--load", "@f.hex", "--window",
            "0-"),
        ROW("offset_empty", "Offset Address Error! (step 1, --load)", "--load", "@f.hex",
            "--offset", ""),
        ROW("sign_inside_offset", "OffsetAddress Error! (step 1, --load)", "--load", "@f.hex",
            "--offset", "12-34"),
        ROW("two_signs", "OffsetAddress Error! (step 1, --load)", "--load", "@f.hex", "--offset",
            "+-1"),
        // As the dialog refuses it: a sign alone is no offset.
        ROW("sign_alone", "OffsetAddress Error! (step 1, --load)", "--load", "@f.hex", "--offset",
            "-"),
        ROW("nine_digits_without_sign", "OffsetAddress Error! (step 1, --load)", "--load", "@f.hex",
            "--offset", "123456789"),
        // The offset is checked before the window is compared with the image.
        ROW("offset_before_range", "OffsetAddress Error! (step 1, --load)", "--load", "@f.hex",
            "--window", "80000-80000", "--offset", "1+"),
        ROW("first_outside",
            "First Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --load)",
            "--load", "@f.hex", "--window", "80000-80000"),
        ROW("last_outside",
            "Last Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --load)",
            "--load", "@f.hex", "--window", "0-80000"),
        ROW("first_above_last",
            "Address Error! (first 00001000 is above last 00000FFF) (step 1, --load)", "--load",
            "@f.hex", "--window", "1000-FFF"),
        // The values say what is wrong and where the limit is.
        ROW("window_below_a_high_image",
            "First Address Error! (07000000 is below the image 08000000-0800FFFF) "
            "(step 1, --load)",
            "--image", "08000000-0800FFFF", "--load", "@f.hex", "--window", "7000000-800FFFF"),
        ROW("window_reversed_in_a_high_image",
            "Address Error! (first 08001FFF is above last 08000000) (step 1, --load)", "--image",
            "08000000-0800FFFF", "--load", "@f.hex", "--window", "08001FFF-08000000")),
    RowName{});

// Both ends share the plain "Address Error" here, and the address in brackets tells which one is
// meant. The range 80000-0 is outside and also reversed; the row expects the complaint about the
// image, so the bounds are checked before the order.
INSTANTIATE_TEST_SUITE_P(
    BlockStore, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "First Address Error! (step 1, --fill)", "--fill", "-FF", "00"),
        ROW("last_empty", "Last Address Error! (step 1, --fill)", "--fill", "0-", "00"),
        ROW("data_empty", "Data Error! (step 1, --fill)", "--fill", "0-FF", ""),
        ROW("first_outside",
            "Address Error (00080000 is above the image 00000000-0007FFFF) (step 1, --fill)",
            "--fill", "80000-0", "00"),
        ROW("last_outside",
            "Address Error (00080000 is above the image 00000000-0007FFFF) (step 1, --fill)",
            "--fill", "0-80000", "00"),
        // Counted among the steps: the second is the one that fails.
        ROW("second_step",
            "Address Error (00080000 is above the image 00000000-0007FFFF) (step 2, --fill)",
            "--dump", "0", "--fill", "0-80000", "00")),
    RowName{});

// Block Store's checks and messages.
INSTANTIATE_TEST_SUITE_P(
    FillGaps, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "First Address Error! (step 1, --fill-gaps)", "--fill-gaps", "-FF",
            "00"),
        ROW("last_empty", "Last Address Error! (step 1, --fill-gaps)", "--fill-gaps", "0-", "00"),
        ROW("data_empty", "Data Error! (step 1, --fill-gaps)", "--fill-gaps", "0-FF", ""),
        ROW("first_outside",
            "Address Error (00080000 is above the image 00000000-0007FFFF) (step 1, --fill-gaps)",
            "--fill-gaps", "80000-0", "00"),
        ROW("last_outside",
            "Address Error (00080000 is above the image 00000000-0007FFFF) (step 1, --fill-gaps)",
            "--fill-gaps", "0-80000", "00")),
    RowName{});

// Unlike the fill steps, the sum names the end that is outside. The range 80000-0 is reversed as
// well, yet its first address is reported; 2-1 lies inside the image and so reaches the check of
// the order.
INSTANTIATE_TEST_SUITE_P(
    Sum, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "First Address Error! (step 1, --sum)", "--sum", "-1"),
        ROW("last_empty", "Last Address Error! (step 1, --sum)", "--sum", "0-"),
        ROW("first_outside",
            "First Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --sum)",
            "--sum", "80000-0"),
        ROW("last_outside",
            "Last Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --sum)",
            "--sum", "0-80000"),
        ROW("first_above_last",
            "Address Error! (first 00000002 is above last 00000001) (step 1, --sum)", "--sum",
            "2-1")),
    RowName{});

// The range as --sum checks it; then the length a word CRC needs and where
// a value may be stored, before anything is computed or printed.
INSTANTIATE_TEST_SUITE_P(
    Checksum, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "First Address Error! (step 1, --checksum)", "--checksum", "-1",
            "--algorithm", "CRC-32"),
        ROW("last_outside",
            "Last Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, "
            "--checksum)",
            "--checksum", "0-80000", "--algorithm", "CRC-32"),
        ROW("first_above_last",
            "Address Error! (first 00000002 is above last 00000001) (step 1, --checksum)",
            "--checksum", "2-1", "--algorithm", "CRC-32"),
        ROW("stm32_not_whole_words",
            "Length Error! (the range 00000000-00000008 holds 9 bytes, not a multiple of 4: 1 "
            "more than 8, 3 fewer than 12) (step 1, --checksum)",
            "--checksum", "0-8", "--algorithm", "CRC-32/STM32"),
        ROW("store_empty", "Store Address Error! (no store address given) (step 1, --checksum)",
            "--checksum", "0-FF", "--algorithm", "CRC-32", "--store", "", "--endian", "LE"),
        ROW("store_into_the_range",
            "Store Address Error! (4 bytes at 000000FC-000000FF fall inside the summed range "
            "00000000-000000FF) (step 1, --checksum)",
            "--checksum", "0-FF", "--algorithm", "CRC-32", "--store", "FC", "--endian", "LE"),
        ROW("store_across_the_range",
            "Store Address Error! (2 bytes at 0000000F-00000010 fall inside the summed range "
            "00000010-000000FF) (step 1, --checksum)",
            "--checksum", "10-FF", "--algorithm", "CRC-16/XMODEM", "--store", "F", "--endian",
            "BE"),
        ROW("store_past_the_image",
            "Store Address Error! (8 bytes at 0007FFF9-00080000 run past the image's end 0007FFFF) "
            "(step 1, --checksum)",
            "--checksum", "0-FF", "--algorithm", "CRC-64/XZ", "--store", "7FFF9", "--endian",
            "BE")),
    RowName{});

// Several rows carry two faults to fix the order of the checks: a reversed range comes before an
// empty record length, and a last address outside the image before an empty file name. The last
// row leaves the range out, and addresses up to 7FFFF need S2 records with 3 address bytes. Their
// count byte reaches FF at most and covers the address and a checksum byte too, leaving 255 - 4 =
// 251 (FB) for data, so FC is one too many. That error comes from the writer, so it has no step
// number.
INSTANTIATE_TEST_SUITE_P(
    FileSave, BatchFieldCheck,
    ::testing::Values(
        ROW("first_empty", "FirstAddress Error! (step 1, --save)", "--save", "@o.hex", "--format",
            "HEX", "--range", "-1"),
        ROW("last_empty", "LastAddress Error! (step 1, --save)", "--save", "@o.hex", "--format",
            "HEX", "--range", "0-"),
        ROW("order_before_record_length",
            "Address Error! (first 00001000 is above last 00000FFF) (step 1, --save)", "--save",
            "@o.hex", "--format", "HEX", "--range", "1000-FFF", "--record-length", ""),
        ROW("record_length_zero", "RecordLength Error! (step 1, --save)", "--save", "@o.hex",
            "--format", "HEX", "--record-length", "0"),
        ROW("record_length_empty_for_s", "RecordLength Error! (step 1, --save)", "--save", "@o.s",
            "--format", "s", "--record-length", ""),
        ROW("first_outside",
            "FirstAddress Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --save)",
            "--save", "@o.hex", "--format", "HEX", "--range", "80000-80000"),
        ROW("last_outside_before_name",
            "LastAddress Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --save)",
            "--save", "", "--format", "HEX", "--range", "0-80000"),
        ROW("no_file_name", "Enter or Select File Name! (step 1, --save)", "--save", "", "--format",
            "HEX"),
        // The widest records of the range set the limit; the writer's
        // message names the file ("@o.s" stands for it).
        ROW("record_too_long_for_s2",
            "@o.s: Record Length Error! (S2 records hold at most FB bytes)", "--save", "@o.s",
            "--format", "S", "--record-length", "FC")),
    RowName{});

// Words its errors as --save does. The method is valid in each row, so that the range or the file
// name is what fails.
INSTANTIATE_TEST_SUITE_P(
    YsmSave, BatchFieldCheck,
    ::testing::Values(
        ROW("first_above_last",
            "Address Error! (first 00000001 is above last 00000000) (step 1, --ysm)", "--ysm",
            "@o.ysm", "--method", "8-8SUM", "--range", "1-0"),
        ROW("last_outside",
            "LastAddress Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --ysm)",
            "--ysm", "@o.ysm", "--method", "8-8SUM", "--range", "0-80000"),
        ROW("no_file_name", "Enter or Select File Name! (step 1, --ysm)", "--ysm", "", "--method",
            "8-8SUM")),
    RowName{});

// Takes a single address instead of a range. An empty field and an address outside the image give
// the same error, but just the second adds the values; 80000 is one past the last address, 7FFFF.
INSTANTIATE_TEST_SUITE_P(
    Dump, BatchFieldCheck,
    ::testing::Values(
        ROW("empty", "Dump Address Error! (step 1, --dump)", "--dump", ""),
        ROW("outside",
            "Dump Address Error! (00080000 is above the image 00000000-0007FFFF) (step 1, --dump)",
            "--dump", "80000")),
    RowName{});

#undef ROW

// The counterpart of the row record_length_zero: the same 0 that stops a HEX save must not stop a
// binary one, which has no records.
TEST(BatchFieldCheckPasses, BinaryIgnoresTheRecordLength) {
    TempDir dir;
    const BatchRun run = RunBatchArgs(
        dir, {"--save", "@o.bin", "--format", "bin", "--range", "0-F", "--record-length", "0"});
    // Printing stderr on a failure shows which check refused the command line.
    EXPECT_EQ(run.status, batch::kExitSuccess) << run.err;
    // Both ends of 0-F count, which makes 16 bytes. Nothing was loaded or filled before the save,
    // so they hold the FF of a new image.
    EXPECT_EQ(ReadFileBytes(dir.file("o.bin")), std::string(16, '\xFF'));
}

} // namespace
} // namespace quillon::test
