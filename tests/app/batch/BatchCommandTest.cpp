// The command line: which step an option belongs to, what the key filters of
// the dialogs' fields would refuse, and every usage error with its text.
#include "app/batch/BatchCommand.h"

#include "app/batch/BatchTestSupport.h"
#include "support/RowName.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {
namespace {

using batch::Command;
using batch::ParseCommandLine;
using batch::ParseResult;

ParseResult Parse(const std::vector<std::string_view>& args) {
    return ParseCommandLine(args);
}

TEST(BatchCommand, OptionsBelongToTheStepBeforeThem) {
    const ParseResult r =
        Parse({"--image",         "10000-1ffff", "--load",   "a.hex",   "--window", "10000-17fff",
               "--load",          "b.s",         "--offset", "-1a0",    "--save",   "c.hex",
               "--record-length", "20",          "--format", "hex",     "--ysm",    "c.ysm",
               "--range",         "10000-10fff", "--method", "16-16sum"});
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.command.image);
    // Typed hex digits are folded to upper case, as the fields' filters fold them.
    EXPECT_EQ(r.command.image->first, "10000");
    EXPECT_EQ(r.command.image->last, "1FFFF");
    ASSERT_EQ(r.command.steps.size(), 4U);

    const auto& a = std::get<batch::LoadStep>(r.command.steps[0]);
    EXPECT_EQ(a.file, "a.hex");
    ASSERT_TRUE(a.window);
    EXPECT_EQ(a.window->last, "17FFF");
    EXPECT_FALSE(a.offset);

    const auto& b = std::get<batch::LoadStep>(r.command.steps[1]);
    EXPECT_FALSE(b.window);
    EXPECT_EQ(b.offset, "-1A0");

    const auto& c = std::get<batch::SaveStep>(r.command.steps[2]);
    EXPECT_EQ(c.format, "hex"); // checked as the dialog checks it, when the step runs
    EXPECT_EQ(c.recordLength, "20");
    EXPECT_FALSE(c.range);

    const auto& d = std::get<batch::YsmStep>(r.command.steps[3]);
    ASSERT_TRUE(d.range);
    EXPECT_EQ(d.range->first, "10000");
    EXPECT_EQ(d.method, "16-16sum");
}

TEST(BatchCommand, RecordLengthDefaultsToTen) {
    const ParseResult r = Parse({"--save", "x", "--format", "S"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(std::get<batch::SaveStep>(r.command.steps[0]).recordLength, "10");
}

TEST(BatchCommand, EmptyFieldsAreLeftToTheDialogChecks) {
    const ParseResult r = Parse({"--fill", "-", "", "--dump", "", "--load", "", "--offset", ""});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.command.steps.size(), 3U);
    EXPECT_EQ(std::get<batch::FillStep>(r.command.steps[0]).range.first, "");
    EXPECT_EQ(std::get<batch::LoadStep>(r.command.steps[2]).offset, "");
}

TEST(BatchCommand, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse({"--bogus", "--help"}).command.action, Command::Action::Help);
    EXPECT_EQ(Parse({"--dump", "0", "--version"}).command.action, Command::Action::Version);
}

struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string error;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BatchUsageError, ExitsWithStatusTwoAndTheUsage) {
    TempDir dir;
    const BatchRun run = RunBatchArgs(dir, GetParam().args);
    EXPECT_EQ(run.status, batch::kExitUsage);
    EXPECT_EQ(run.firstErrLine(), "quillon-batch: " + GetParam().error);
    EXPECT_NE(run.err.find(batch::UsageText()), std::string::npos);
    EXPECT_EQ(run.out, "");
}

const std::string kNotRange = " is not FIRST-LAST with addresses of 1 to 8 hex digits";

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchUsageError,
    ::testing::Values(
        UsageCase{"nothing", {}, "no step given"},
        UsageCase{"image_only", {"--image", "0-FF"}, "no step given"},
        UsageCase{"image_after_a_step",
                  {"--dump", "0", "--image", "0-FF"},
                  "--image must come before the steps"},
        UsageCase{"image_twice",
                  {"--image", "0-FF", "--image", "0-FF", "--dump", "0"},
                  "--image given twice"},
        UsageCase{"unknown_option", {"--dump", "0", "--bogus"}, "unknown argument '--bogus'"},
        UsageCase{"joined_value", {"--dump=0"}, "unknown argument '--dump=0'"},
        UsageCase{"missing_file", {"--load"}, "--load needs FILE"},
        UsageCase{"missing_byte", {"--fill", "0-FF"}, "--fill needs BYTE, 1 or 2 hex digits"},
        UsageCase{"byte_of_three_digits",
                  {"--fill", "0-FF", "100"},
                  "--fill: '100' is not BYTE, 1 or 2 hex digits"},
        UsageCase{"map_with_a_value", {"--map", "0-FF"}, "unknown argument '0-FF'"},
        UsageCase{"fill_gaps_without_byte",
                  {"--fill-gaps", "0-FF"},
                  "--fill-gaps needs BYTE, 1 or 2 hex digits"},
        UsageCase{"range_without_dash", {"--sum", "0FF"}, "--sum: '0FF'" + kNotRange},
        UsageCase{"range_with_two_dashes", {"--sum", "0-1-2"}, "--sum: '0-1-2'" + kNotRange},
        UsageCase{
            "address_of_nine_digits", {"--sum", "0-123456789"}, "--sum: '0-123456789'" + kNotRange},
        UsageCase{"address_not_hex", {"--sum", "0-FG"}, "--sum: '0-FG'" + kNotRange},
        UsageCase{"dump_address_not_hex",
                  {"--dump", "0x10"},
                  "--dump: '0x10' is not ADDRESS, 1 to 8 hex digits"},
        UsageCase{"offset_too_long",
                  {"--load", "f", "--offset", "+123456789"},
                  "--offset: '+123456789' is not OFFSET, an optional sign and up to 8 hex "
                  "digits"},
        UsageCase{"offset_not_hex",
                  {"--load", "f", "--offset", "12x"},
                  "--offset: '12x' is not OFFSET, an optional sign and up to 8 hex digits"},
        UsageCase{"record_length_of_three_digits",
                  {"--save", "f", "--format", "HEX", "--record-length", "100"},
                  "--record-length: '100' is not HEX, 1 or 2 hex digits"},
        UsageCase{"option_of_another_step",
                  {"--dump", "0", "--window", "0-FF"},
                  "--window does not belong to --dump"},
        UsageCase{"range_for_load",
                  {"--load", "f", "--range", "0-FF"},
                  "--range does not belong to --load"},
        UsageCase{"option_before_any_step",
                  {"--window", "0-FF", "--dump", "0"},
                  "--window must follow the step it belongs to"},
        UsageCase{"option_twice",
                  {"--load", "f", "--window", "0-1", "--window", "0-1"},
                  "--window given twice for one --load"},
        UsageCase{"save_without_format", {"--save", "f"}, "--save needs --format BIN|HEX|S"},
        UsageCase{"ysm_without_method",
                  {"--ysm", "f", "--range", "0-F"},
                  "--ysm needs --method 8-8SUM|8-16SUM|16-16SUM"},
        UsageCase{
            "format_without_value", {"--save", "f", "--format"}, "--format needs BIN, HEX or S"},
        UsageCase{"checksum_without_algorithm",
                  {"--checksum", "0-F"},
                  "--checksum needs --algorithm NAME"},
        UsageCase{"unknown_algorithm",
                  {"--checksum", "0-F", "--algorithm", "CRC-31"},
                  "--algorithm: unknown name 'CRC-31'; the names are CRC-8/SMBUS, "
                  "CRC-8/MAXIM-DOW, CRC-16/ARC, CRC-16/IBM-3740, CRC-16/XMODEM, CRC-16/KERMIT, "
                  "CRC-16/MODBUS, CRC-16/IBM-SDLC, CRC-32/ISO-HDLC, CRC-32/BZIP2, CRC-32/MPEG-2, "
                  "CRC-32/ISCSI, CRC-32/JAMCRC, CRC-64/XZ, CRC-64/ECMA-182, CRC-32/STM32, "
                  "ADLER-32, 8-8SUM, 8-16SUM, 16-16SUM, or CUSTOM"},
        UsageCase{"store_without_endian",
                  {"--checksum", "0-F", "--algorithm", "CRC-32", "--store", "10"},
                  "--store needs --endian BE|LE"},
        UsageCase{"endian_without_store",
                  {"--checksum", "0-F", "--algorithm", "CRC-32", "--endian", "LE"},
                  "--endian needs --store ADDRESS"},
        UsageCase{"endian_neither",
                  {"--checksum", "0-F", "--algorithm", "CRC-32", "--store", "10", "--endian", "ME"},
                  "--endian: 'ME' is not BE or LE"},
        UsageCase{"custom_parameter_for_a_name",
                  {"--checksum", "0-F", "--algorithm", "CRC-32", "--width", "32"},
                  "--width belongs to --algorithm CUSTOM only"},
        UsageCase{"custom_missing_a_parameter",
                  {"--checksum", "0-F", "--algorithm", "custom", "--width", "8", "--poly", "7",
                   "--init", "0", "--refin", "NO", "--refout", "NO"},
                  "--algorithm CUSTOM needs --xorout"},
        UsageCase{"custom_width_zero",
                  {"--checksum", "0-F", "--algorithm", "CUSTOM", "--width", "0", "--poly", "7",
                   "--init", "0", "--refin", "NO", "--refout", "NO", "--xorout", "0"},
                  "--width: '0' is not a width from 1 to 64"},
        UsageCase{"custom_value_wider_than_width",
                  {"--checksum", "0-F", "--algorithm", "CUSTOM", "--width", "12", "--poly", "1007",
                   "--init", "0", "--refin", "NO", "--refout", "NO", "--xorout", "0"},
                  "--poly: '1007' is not 1 to 16 hex digits of at most 12 bits"},
        UsageCase{"custom_refin_neither",
                  {"--checksum", "0-F", "--algorithm", "CUSTOM", "--width", "8", "--poly", "7",
                   "--init", "0", "--refin", "TRUE", "--refout", "NO", "--xorout", "0"},
                  "--refin: 'TRUE' is not YES or NO"}),
    RowName{});

} // namespace
} // namespace quillon::test
