/*
 * Pins the text that turns a recorded StepLog back into a quillon-batch command line. ShellQuoted
 * is tried first, against the real /bin/sh and against exact spellings, because the command tests
 * build on its quoting. CommandOf is then given logs filled in step by step and compared with the
 * whole command, one continued line per step in the order added. StepCommand gives a single step's
 * options without the program name or the line continuation.
 */
#include "steps/CommandPrinter.h"

#include "support/Process.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon {
namespace {

// What the shell makes of the quoted word must be the word itself, whatever
// it holds: the shell is the judge here, not a second copy of the rule.
TEST(ShellQuoted, TheShellGivesEveryWordBackUnchanged) {
    const std::string words[] = {
        "plain-name_1.hex",
        "/tmp/with space/boot loader.hex",
        "it's.hex",
        "'",
        "''",
        "",
        R"($HOME `id` $(id) "q" \n \)",
        "two\nlines\ttab",
        "*?[ab]~#&;|<>(){}!^",
        "-starts-with-dash",
        "=x",
        "\xc3\xa4rger.s19",
    };
    for (const std::string& word : words) {
        // printf gets the word as the argument of %s, so it expands no backslash or percent sign
        // in it and adds no newline. Output that differs from the word therefore comes from the
        // quoting.
        const test::ProcessResult run =
            test::RunProcess({"/bin/sh", "-c", "printf '%s' " + ShellQuoted(word)});
        ASSERT_EQ(run.status, 0) << word << run.err;
        EXPECT_EQ(run.out, word) << ShellQuoted(word);
    }
}

TEST(ShellQuoted, LeavesPlainWordsBare) {
    EXPECT_EQ(ShellQuoted("/opt/fw/app-1.2_rc,x=y@z%:+.hex"), "/opt/fw/app-1.2_rc,x=y@z%:+.hex");
    EXPECT_EQ(ShellQuoted("a b"), "'a b'");
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: 'it' then \' then 's'. The backslash is doubled here only
    // for C++.
    EXPECT_EQ(ShellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuoted(""), "''");
}

// Every kind of step, with the options a step leaves out where they hold
// what the batch tool takes when they are absent.
TEST(CommandOf, EveryKindOfStepOneALine) {
    StepLog log;
    log.Start(0x08000000, 0x0803FFFF);
    // The window equals the image range and the offset is 0, so neither option is printed. The
    // next load differs in both and prints both.
    log.Add(LoggedLoad{"/fw/boot loader.hex", 0x08000000, 0x0803FFFF, 0, ""});
    log.Add(LoggedLoad{"app's.s19", 0x08004000, 0x0801FFFF, -0x10000, ""});
    log.Add(LoggedLoad{"tail.bin", 0x08030000, 0x0803FFFF, 0x08030000, ""});
    log.Add(LoggedLoad{"app.elf", 0x08000000, 0x0803FFFF, 0, "ELF"});
    // First lies above last here, and the range is printed in that order, not sorted.
    log.Add(LoggedBlockStore{0x0803FFF0, 0x0800000F, 0x5A});
    log.Add(LoggedFillGaps{0x08000000, 0x0803FFFB, 0x00});
    // The fields left unset keep their defaults, which print as --endian LE with no model
    // parameters. The custom sum below sets custom and so prints its whole model.
    LoggedChecksumStore named;
    named.first = 0x08000000;
    named.last = 0x0803FFFB;
    named.algorithm = "CRC-32/STM32";
    named.address = 0x0803FFFC;
    log.Add(named);
    LoggedChecksumStore custom;
    custom.first = 0x08000000;
    custom.last = 0x080000FF;
    custom.algorithm = "CUSTOM";
    custom.custom = true;
    // Width 12 takes three hex digits, so init 0x1 comes out as 001.
    custom.width = 12;
    custom.poly = 0x80F;
    custom.init = 0x1;
    custom.refin = true;
    custom.xorout = 0xABC;
    custom.address = 0x08000100;
    custom.bigEndian = true;
    log.Add(custom);

    EXPECT_EQ(
        CommandOf(log),
        "quillon-batch --image 08000000-0803FFFF \\\n"
        "    --load '/fw/boot loader.hex' \\\n"
        "    --load 'app'\\''s.s19' --window 08004000-0801FFFF --offset -00010000 \\\n"
        "    --load tail.bin --window 08030000-0803FFFF --offset 08030000 \\\n"
        "    --load app.elf --as ELF \\\n"
        "    --fill 0803FFF0-0800000F 5A \\\n"
        "    --fill-gaps 08000000-0803FFFB 00 \\\n"
        "    --checksum 08000000-0803FFFB --algorithm CRC-32/STM32 --store 0803FFFC "
        "--endian LE \\\n"
        "    --checksum 08000000-080000FF --algorithm CUSTOM --width 12 --poly 80F --init 001 "
        "--refin YES --refout NO --xorout ABC --store 08000100 --endian BE\n");
}

// The patches, a text that needs quoting and a digest store, which has no
// byte order.
TEST(CommandOf, PatchesAndADigestStore) {
    StepLog log;
    log.Start(0x08000000, 0x0800FFFF);
    log.Add(LoggedPatternFill{0x08000000, 0x080000FF, {0xDE, 0xAD, 0xBE, 0xEF}});
    log.Add(LoggedPutBytes{0x08000100, {0x00, 0x1A, 0xFF}});
    // The number is padded to its width in bytes: 4 bytes make 0x1234 into 00001234, while 1 byte
    // leaves AB at two digits.
    log.Add(LoggedPutNumber{0x0800FFF0, 0x1234, 4, false});
    log.Add(LoggedPutNumber{0x0800FFF4, 0xAB, 1, true});
    log.Add(LoggedPutString{0x08000200, "it's v1.0", true});
    log.Add(LoggedPutString{0x08000300, "-v", false});
    LoggedChecksumStore digest;
    digest.first = 0x08000000;
    digest.last = 0x0800FFDF;
    digest.algorithm = "SHA-256";
    digest.address = 0x0800FFE0;
    log.Add(digest);
    EXPECT_EQ(CommandOf(log), "quillon-batch --image 08000000-0800FFFF \\\n"
                              "    --fill-pattern 08000000-080000FF DEADBEEF \\\n"
                              "    --put 08000100 001AFF \\\n"
                              "    --put-number 0800FFF0 00001234 --width 4 --endian LE \\\n"
                              "    --put-number 0800FFF4 AB --width 1 --endian BE \\\n"
                              "    --put-string 08000200 'it'\\''s v1.0' --nul \\\n"
                              "    --put-string 08000300 -v \\\n"
                              "    --checksum 08000000-0800FFDF --algorithm SHA-256 --store 0800FFE0\n");
}

TEST(CommandOf, AnImageWithoutStepsIsItsRangeAlone) {
    StepLog log;
    log.Start(0, 0x7FFFF);
    EXPECT_EQ(CommandOf(log), "quillon-batch --image 00000000-0007FFFF\n");
}

// The step a reload stopped at, named as the command names it.
TEST(StepCommandTest, GivesTheStepsLineOfTheCommand) {
    StepLog log;
    log.Start(0, 0xFF);
    // The step is passed in without being added to the log, which holds only the image range 0-FF.
    // The window 10-7F differs from that range, so it is printed.
    EXPECT_EQ(StepCommand(LoggedLoad{"my app.hex", 0x10, 0x7F, -0x200, ""}, log),
              "--load 'my app.hex' --window 00000010-0000007F --offset -00000200");
    EXPECT_EQ(StepCommand(LoggedBlockStore{0xF0, 0xFF, 0x5A}, log), "--fill 000000F0-000000FF 5A");
}

} // namespace
} // namespace quillon
