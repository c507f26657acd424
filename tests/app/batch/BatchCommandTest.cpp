// The command line: which step an option belongs to, what the key filters of
// the dialogs' fields would refuse, and every usage error with its text.
#include "app/batch/BatchCommand.h"

#include "app/batch/BatchTestSupport.h"
#include "support/RowName.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {
namespace {

using batch::Command;
using batch::ParseCommandLine;
using batch::ParseResult;

// Passes views on, so a test can hand over a braced list of literals. Literals live as long as the
// program; a std::string temporary in the list would be gone before the result is looked at.
ParseResult Parse(const std::vector<std::string_view>& args) {
    return ParseCommandLine(args);
}

// Four steps run together in one command line. The checks look both for an option on the step it
// follows and for its absence from the neighbours: --window sits between the two --load steps and
// must land on the first, --offset follows the second and must land on that one.
TEST(BatchCommand, OptionsBelongToTheStepBeforeThem) {
    const ParseResult r =
        Parse({"--image",         "10000-1ffff", "--load",   "a.hex",   "--window", "10000-17fff",
               "--load",          "b.s",         "--offset", "-1a0",    "--save",   "c.hex",
               "--record-length", "20",          "--format", "hex",     "--ysm",    "c.ysm",
               "--range",         "10000-10fff", "--method", "16-16sum"});
    // Fatal on purpose: after a parse error the optionals and steps read below may not be there,
    // and reading them anyway would be undefined behaviour instead of a clear failure.
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(r.command.image);
    // Typed hex digits are folded to upper case, as the fields' filters fold them.
    EXPECT_EQ(r.command.image->first, "10000");
    EXPECT_EQ(r.command.image->last, "1FFFF");
    // Guards the indexing below, which has no bounds check of its own. A step of the wrong kind is
    // caught too, since std::get throws when the variant holds another type.
    ASSERT_EQ(r.command.steps.size(), 4U);

    const auto& a = std::get<batch::LoadStep>(r.command.steps[0]);
    EXPECT_EQ(a.file, "a.hex");
    ASSERT_TRUE(a.window);
    EXPECT_EQ(a.window->last, "17FFF");
    EXPECT_FALSE(a.offset);

    const auto& b = std::get<batch::LoadStep>(r.command.steps[1]);
    EXPECT_FALSE(b.window);
    // The offset stays text with its sign, so "-1a0" turns into "-1A0" and not into a number. An
    // empty optional never equals a value, so this also proves the offset was given.
    EXPECT_EQ(b.offset, "-1A0");

    const auto& c = std::get<batch::SaveStep>(r.command.steps[2]);
    EXPECT_EQ(c.format, ObjectFormat::IntelHex); // any letter case names the choice
    EXPECT_EQ(c.recordLength, "20");
    EXPECT_FALSE(c.range);

    const auto& d = std::get<batch::YsmStep>(r.command.steps[3]);
    ASSERT_TRUE(d.range);
    EXPECT_EQ(d.range->first, "10000");
    EXPECT_EQ(d.method, SumMethod::Sum16_16);
}

TEST(BatchCommand, RecordLengthDefaultsToTen) {
    // The name "x" has no extension to take a format from, so --format has to be there; without it
    // the parse would stop at the missing format and never show the default.
    const ParseResult r = Parse({"--save", "x", "--format", "S"});
    ASSERT_EQ(r.error, "");
    // The default is hex text like a typed --record-length, so "10" means sixteen.
    EXPECT_EQ(std::get<batch::SaveStep>(r.command.steps[0]).recordLength, "10");
}

TEST(BatchCommand, EmptyFieldsAreLeftToTheDialogChecks) {
    // An empty argument counts as a value that was given, unlike an argument that is missing:
    // {"--load"} alone is the error "--load needs FILE", while {"--load", ""} parses. The lone "-"
    // is a range whose two addresses are both empty.
    const ParseResult r = Parse({"--fill", "-", "", "--dump", "", "--load", "", "--offset", ""});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.command.steps.size(), 3U);
    EXPECT_EQ(std::get<batch::FillStep>(r.command.steps[0]).range.first, "");
    // Holds only if the offset is present and empty; an offset that was never given would compare
    // unequal to "".
    EXPECT_EQ(std::get<batch::LoadStep>(r.command.steps[2]).offset, "");
}

// The arguments are read in order: --help and --version act where an option
// may stand, after whatever came before them was read without a fault.
TEST(BatchCommand, HelpAndVersionActWhereAnOptionMayStand) {
    // --dump has already taken "0" as its address, so the next argument stands where an option
    // may. With "0" left out, --version would be read as the address.
    EXPECT_EQ(Parse({"--dump", "0", "--version"}).command.action, Command::Action::Version);
    // The choice for --format is complete and valid here, so -V is reached. The
    // bad_choice_before_version row below has a faulty choice in the same place and gets the usage
    // error.
    EXPECT_EQ(Parse({"--save", "x", "--format", "hex", "-V"}).command.action,
              Command::Action::Version);
    // There is no step here, which for --image alone is the error "no step given". Help is acted
    // on before that check is made at the end of the arguments.
    EXPECT_EQ(Parse({"--image", "0-FF", "-h"}).command.action, Command::Action::Help);
    // A value joined to --help does not stop it from being help, whereas --strict=yes and --map=1
    // are refused for taking no value.
    EXPECT_EQ(Parse({"--print-command", "--help=x"}).command.action, Command::Action::Help);
}

// Where a value is expected the next argument is the value, whatever it looks like.
TEST(BatchCommand, AValueThatLooksLikeHelpOrVersionIsTheValue) {
    TempDir dir;
    // Arguments starting with "@" name files in the temporary directory; "-h" has no such mark and
    // reaches the program as it stands. The expected message therefore depends on the working
    // directory holding no file called "-h".
    const BatchRun load = RunBatchArgs(dir, {"--load", "-h"});
    EXPECT_EQ(load.status, batch::kExitStepFailed);
    EXPECT_EQ(load.out, "");
    EXPECT_EQ(load.firstErrLine(),
              "quillon-batch: -h: File Read Error! (No such file or directory)");

    // Covers a short form, a long form and a long form with a joined value. The last one shows
    // that an expected value is not split at its "=" either.
    for (const std::string header : {"-V", "--version=2", "--help"}) {
        const BatchRun run =
            RunBatchArgs(dir, {"--fill", "0-F", "00", "--export", "@x.s", "--header", header});
        EXPECT_EQ(run.status, batch::kExitSuccess) << header;
        // The exported file holds the header as hex digits, so the text is converted before the
        // search. For "-V" the characters are 2D and 56, giving "2D56".
        std::string hex;
        // The type has to be unsigned: a plain char may be signed, and a byte above 7F would then
        // shift to a negative index into the digit string.
        for (unsigned char c : header) {
            hex += "0123456789ABCDEF"[c >> 4];
            hex += "0123456789ABCDEF"[c & 15];
        }
        // Looks for the digits anywhere in the file, so the test does not depend on the length,
        // address or checksum fields around them.
        EXPECT_NE(ReadFileBytes(dir.file("x.s")).find(hex), std::string::npos) << header;
    }
}

// The short forms users of other tools type read as the long ones: 0x before
// any hex number, "=" joining a value, the format a save name's extension says.
TEST(BatchCommand, PrefixJoinedAndExtensionFormsReadAsTheLongForms) {
    // Mixes joined and separate values in one command line, so that the two forms are also shown
    // to work side by side. --strict and --image come first because they are refused after a step.
    const ParseResult r = Parse({"--strict", "--image=0x08000000-0x0800FFFF", "--load=a.hex",
                                 "--window=0X08000000-0x08007fff", "--offset=-0x1a0", "--fill",
                                 "0x08000000-0x0800000F", "0xff", "--save", "out.S19",
                                 "--record-length=0x20", "--dump=0x08000000", "--ysm", "x.ysm",
                                 "--method=8-16sum", "--checksum=0x08000000-0x0800000F",
                                 "--algorithm=crc-32/bzip2", "--store=0x08000010", "--endian=be"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.command.strict);
    ASSERT_TRUE(r.command.image);
    // Only the 0x goes; the leading zero stays because the address is kept as typed text.
    // "0x08000000" gives "08000000", not "8000000".
    EXPECT_EQ(r.command.image->first, "08000000");
    ASSERT_EQ(r.command.steps.size(), 6U);
    const auto& load = std::get<batch::LoadStep>(r.command.steps[0]);
    EXPECT_EQ(load.file, "a.hex");
    // Each address of a range carries its own prefix, and a capital 0X counts as well:
    // "0X08000000-0x08007fff" ends in "08007FFF".
    EXPECT_EQ(load.window->last, "08007FFF");
    // In an offset the prefix stands after the sign, so "-0x1a0" loses its middle and becomes
    // "-1A0".
    EXPECT_EQ(load.offset, "-1A0");
    EXPECT_EQ(std::get<batch::FillStep>(r.command.steps[1]).data, "FF");
    const auto& save = std::get<batch::SaveStep>(r.command.steps[2]);
    // No --format was given. The format comes from the end of "out.S19", which is recognised in
    // capitals.
    EXPECT_EQ(save.format, ObjectFormat::SRecord);
    EXPECT_EQ(save.recordLength, "20");
    EXPECT_EQ(std::get<batch::DumpStep>(r.command.steps[3]).address, "08000000");
    EXPECT_EQ(std::get<batch::YsmStep>(r.command.steps[4]).method, SumMethod::Sum8_16);
    const auto& sum = std::get<batch::ChecksumStep>(r.command.steps[5]);
    EXPECT_EQ(sum.store, "08000010");
    EXPECT_EQ(sum.order, ByteOrder::BigEndian);
    // The name was typed as "crc-32/bzip2" and comes back in its listed spelling, so what the step
    // holds is the table's name and not the user's text.
    EXPECT_EQ(std::string(sum.algorithm.name), "CRC-32/BZIP2");

    // A value may hold "=" itself; only the first one joins.
    const ParseResult eq = Parse({"--load=a=b.hex", "--save", "c.bin"});
    ASSERT_EQ(eq.error, "");
    EXPECT_EQ(std::get<batch::LoadStep>(eq.command.steps[0]).file, "a=b.hex");
    EXPECT_EQ(std::get<batch::SaveStep>(eq.command.steps[1]).format, ObjectFormat::Binary);
}

TEST(BatchCommand, CustomValuesTakeTheHexPrefix) {
    // --width is a decimal count of bits while --poly, --init and --xorout are hex. FFFF fills the
    // 16 bits exactly, so it is the largest value this width accepts.
    const ParseResult r =
        Parse({"--checksum", "0-F", "--algorithm", "CUSTOM", "--width", "16", "--poly=0x1021",
               "--init", "0XFFFF", "--refin", "no", "--refout", "No", "--xorout", "0x0"});
    ASSERT_EQ(r.error, "");
    const auto& sum = std::get<batch::ChecksumStep>(r.command.steps[0]);
    // Read as hex, the typed "16" would have come out as 22.
    EXPECT_EQ(ChecksumWidth(sum.algorithm), 16);
}

// One row of the usage table: the arguments as typed and the message they must produce.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    // Only the part that varies. The test adds the program name before it and the line pointing to
    // --help after it.
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageCase. Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchUsageError : public ::testing::TestWithParam<UsageCase> {};

// Each row also holds a step that would write a file before the faulty one:
// a usage error runs no step at all.
TEST_P(BatchUsageError, ExitsWithStatusTwoOneLineAndNothingWritten) {
    // Every row gets a directory of its own, so whatever is listed in it at the end was written by
    // this run.
    TempDir dir;
    // A copy, because the parameter is shared and const while the early save is inserted below.
    std::vector<std::string> args = GetParam().args;
    // The names that mark where the steps begin. A new step option belongs in this list too: a row
    // that uses only names not listed here runs without the early save, and its check for an empty
    // directory then proves much less.
    const std::vector<std::string> steps = {
        "--load",       "--fill",       "--sum",         "--save",     "--ysm",
        "--dump",       "--map",        "--fill-gaps",   "--checksum", "--put",
        "--put-number", "--put-string", "--fill-pattern"};
    // Compares the part before "=", so "--map=1" is found as "--map". Without a "=" find returns
    // npos and substr keeps the whole argument.
    const auto firstStep = std::find_if(args.begin(), args.end(), [&](const std::string& a) {
        return std::find(steps.begin(), steps.end(), a.substr(0, a.find('='))) != steps.end();
    });
    // The save goes right before the first step and not at the very front, since --image and
    // --strict must come before the steps. strict_twice becomes --strict --strict --save
    // @early.bin --dump 0 and still fails on the second --strict; at the front, the save would
    // change the error. Rows without a step, such as image_only, run unchanged and keep "no step
    // given".
    if (firstStep != args.end()) {
        // The .bin extension supplies the format, so the inserted step is complete and adds no
        // fault of its own.
        const std::vector<std::string> before = {"--save", "@early.bin"};
        // The insertion may move the vector's storage, so firstStep must not be used after this.
        args.insert(firstStep, before.begin(), before.end());
    }
    const BatchRun run = RunBatchArgs(dir, args);
    EXPECT_EQ(run.status, batch::kExitUsage);
    // Compares the whole of the error output, so a second message or a missing hint line fails the
    // row as well.
    EXPECT_EQ(run.err, "quillon-batch: " + GetParam().error + "\nTry 'quillon-batch --help'.\n");
    EXPECT_EQ(run.out, "");
    // If steps ran as they were read, early.bin would be here by the time the fault was found. An
    // empty directory shows that the whole command line is checked first.
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// Begins with a space because it is appended directly after the quoted argument.
const std::string kNotRange = " is not FIRST-LAST with addresses of 1 to 8 hex digits";

// RowName supplies the test names, which GoogleTest requires to be unique and made of letters,
// digits and underscores. Several rows sit just past a limit: 130 digits are 65 bytes where a
// pattern may have 64; poly 1007 has bit 12 set and so needs 13 bits where the width is 12;
// 10000000000000000 has 17 digits where 8 bytes hold 16. The messages are compared exactly, so a
// new algorithm name or a reworded hint must be changed here too.
INSTANTIATE_TEST_SUITE_P(
    Rows, BatchUsageError,
    ::testing::Values(
        UsageCase{"nothing", {}, "no step given"},
        UsageCase{"image_only", {"--image", "0-FF"}, "no step given"},
        UsageCase{"bad_format",
                  {"--save", "f", "--format", "ihex"},
                  "--format: 'ihex' is not BIN, HEX or S"},
        UsageCase{"bad_method",
                  {"--ysm", "f", "--method", "CRC"},
                  "--method: 'CRC' is not 8-8SUM, 8-16SUM or 16-16SUM"},
        UsageCase{"strict_after_a_step",
                  {"--dump", "0", "--strict"},
                  "--strict must come before the steps"},
        UsageCase{"strict_twice", {"--strict", "--strict", "--dump", "0"}, "--strict given twice"},
        UsageCase{
            "strict_with_a_value", {"--strict=yes", "--dump", "0"}, "--strict takes no value"},
        UsageCase{"map_with_a_joined_value", {"--map=1"}, "--map takes no value"},
        UsageCase{"unknown_short_option", {"--dump", "0", "-x"}, "unknown argument '-x'"},
        UsageCase{"two_files_for_one_load",
                  {"--load", "a.hex", "b.hex"},
                  "--load takes one file: 'b.hex' is another; give each its own --load"},
        UsageCase{"a_second_file_after_the_options",
                  {"--compare", "a.hex", "--window", "0-1", "b.hex"},
                  "--compare takes one file: 'b.hex' is another; give each its own --compare"},
        UsageCase{
            "unknown_joined_option", {"--dump", "0", "--bogus=1"}, "unknown argument '--bogus=1'"},
        UsageCase{"joined_option_of_another_step",
                  {"--dump", "0", "--window=0-FF"},
                  "--window does not belong to --dump"},
        UsageCase{"hex_prefix_without_digits",
                  {"--dump", "0x"},
                  "--dump: '0x' is not ADDRESS, 1 to 8 hex digits"},
        UsageCase{"hex_prefix_and_nine_digits",
                  {"--sum", "0-0x123456789"},
                  "--sum: '0-0x123456789'" + kNotRange},

        UsageCase{"image_after_a_step",
                  {"--dump", "0", "--image", "0-FF"},
                  "--image must come before the steps"},
        UsageCase{"image_twice",
                  {"--image", "0-FF", "--image", "0-FF", "--dump", "0"},
                  "--image given twice"},
        UsageCase{"unknown_option", {"--dump", "0", "--bogus"}, "unknown argument '--bogus'"},
        // A fault before --help or --version is the usage error; a value is read as the value.
        UsageCase{
            "unknown_option_before_help", {"--bogus", "--help"}, "unknown argument '--bogus'"},
        UsageCase{
            "unknown_option_before_short_help", {"--bogus", "-h"}, "unknown argument '--bogus'"},
        UsageCase{"bad_choice_before_version",
                  {"--save", "x", "--format", "ihex", "-V"},
                  "--format: 'ihex' is not BIN, HEX or S"},
        UsageCase{"help_as_an_address",
                  {"--dump", "--help"},
                  "--dump: '--help' is not ADDRESS, 1 to 8 hex digits"},
        UsageCase{
            "version_as_a_range", {"--image", "-V", "--dump", "0"}, "--image: '-V'" + kNotRange},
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
                  {"--dump", "10h"},
                  "--dump: '10h' is not ADDRESS, 1 to 8 hex digits"},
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
        UsageCase{"save_without_format",
                  {"--save", "f.dat"},
                  "--save needs --format BIN|HEX|S: the name 'f.dat' does not end in an "
                  "extension that says it"},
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
                  "ADLER-32, 8-8SUM, 8-16SUM, 16-16SUM, SHA-1, SHA-224, SHA-256, SHA-384, "
                  "SHA-512, SHA3-256, MD5, or CUSTOM"},
        UsageCase{
            "digest_with_endian",
            {"--checksum", "0-F", "--algorithm", "sha-256", "--store", "10", "--endian", "LE"},
            "--endian: a digest is stored in its own byte order"},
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
                  "--refin: 'TRUE' is not YES or NO"},
        // The patches: HEXBYTES, VALUE and TEXT as the command line checks them.
        UsageCase{"put_odd_digits",
                  {"--put", "0", "DEADBEE"},
                  "--put: 'DEADBEE' is not HEXBYTES: an odd number of hex digits"},
        UsageCase{"put_hex_prefix",
                  {"--put", "0", "0xDEAD"},
                  "--put: '0xDEAD' is not HEXBYTES: bytes take no 0x: give pairs of hex digits"},
        UsageCase{"put_not_hex",
                  {"--put", "0", "DE AG"},
                  "--put: 'DE AG' is not HEXBYTES: 'G' is not a hex digit"},
        UsageCase{"put_tab",
                  {"--put", "0", "DE\tAD"},
                  "--put: 'DE\tAD' is not HEXBYTES: a tab is not a hex digit"},
        UsageCase{"put_empty", {"--put", "0", ""}, "--put: '' is not HEXBYTES: no bytes given"},
        UsageCase{"put_without_bytes", {"--put", "0"}, "--put needs HEXBYTES"},
        UsageCase{"pattern_too_long",
                  {"--fill-pattern", "0-FF", std::string(130, 'A')},
                  "--fill-pattern: a pattern has 1 to 64 bytes, not 65"},
        UsageCase{"pattern_split_pair",
                  {"--fill-pattern", "0-FF", "D EADBEEF"},
                  "--fill-pattern: 'D EADBEEF' is not HEXBYTES: a space between the two digits "
                  "of a byte"},
        UsageCase{"string_empty_without_nul",
                  {"--put-string", "0", ""},
                  "--put-string: an empty TEXT writes nothing (give --nul for one 00 byte)"},
        UsageCase{"number_without_width",
                  {"--put-number", "0", "12"},
                  "--put-number needs --width 1|2|4|8"},
        UsageCase{"number_width_in_bits",
                  {"--put-number", "0", "12", "--width", "32"},
                  "--width: '32' is not 1, 2, 4 or 8"},
        UsageCase{"number_too_large",
                  {"--put-number", "0", "0x100", "--width", "1"},
                  "--put-number: 100 does not fit in 1 byte (at most FF)"},
        UsageCase{"number_seventeen_digits",
                  {"--put-number", "0", "10000000000000000", "--width", "8"},
                  "--put-number: '10000000000000000' does not fit in 8 bytes"},
        UsageCase{"number_signed",
                  {"--put-number", "0", "-1", "--width", "4"},
                  "--put-number: '-1' is not a VALUE in hex (unsigned)"},
        UsageCase{"number_endian_neither",
                  {"--put-number", "0", "1", "--width", "4", "--endian", "ME"},
                  "--endian: 'ME' is not LE or BE"},
        UsageCase{"nul_of_another_step",
                  {"--put", "0", "00", "--nul"},
                  "--nul does not belong to --put"}),
    RowName{});

} // namespace
} // namespace quillon::test
