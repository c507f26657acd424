// The dialogs' field checks without widgets: kinds, order and the texts they
// leave, for the rules every dialog shares. The dialogs' and the batch tool's
// tests run the same checks through their own fronts.
#include "entry/FieldChecks.h"

#include "base/Message.h"
#include "base/TextCompare.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Each test checks against an image of 00000000 to 0007FFFF. The checks take the texts by
// reference and may rewrite them, so the tests look at the texts afterwards as well as at the
// error.
class FieldChecks : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(CreateImage(area, 0x00000000, 0x0007FFFF)); }
    BufferArea area;
};

// One check with its input. The differently shaped check functions are wrapped to take a
// RangeText, so that a single loop can run them all.
struct Row {
    const char* name;
    std::optional<FieldError> expected;
    std::function<std::optional<FieldError>(RangeText&)> check;
    RangeText texts;
    RangeText shown; // the texts afterwards
};

// A text that is no address (stored or pasted) keeps its form and fails
// where its field is checked, with that check's kind; before the field's own
// check it takes part in nothing (the save's order check included).
TEST_F(FieldChecks, AddressThatIsNoHexTextFailsByItsField) {
    // The texts are copied into the form the check takes and the window is copied back, because
    // the check completes the addresses in its own copy and the row wants to see them.
    const auto load = [&](RangeText& t) {
        LoadText texts{"f.hex", t, std::nullopt};
        LoadValues v;
        const auto e = CheckLoadFields(area, texts, v);
        t = texts.window;
        return e;
    };
    // This check takes the range itself, so nothing has to be copied back.
    const auto sum = [&](RangeText& t) {
        AddressRange r;
        return CheckSumFields(area, t, r);
    };
    // The data byte is a valid one, so the error can only come from the addresses.
    const auto fill = [&](RangeText& t) {
        FillText texts{t, "5A"};
        FillValues v;
        const auto e = CheckFillFields(area, texts, v);
        t = texts.range;
        return e;
    };
    // The other fields are all acceptable, so an error can only be about the range.
    const auto save = [&](RangeText& t) {
        SaveText texts{t, "10", "abc", "Object File Only", "HEX", "8-8SUM"};
        SaveValues v;
        const auto e = CheckSaveFields(area, texts, v);
        t = texts.range;
        return e;
    };
    const auto image = [&](RangeText& t) {
        AddressRange r;
        return CheckImageFields(t, r);
    };
    // A dump has one address. The row's second text is not looked at and must come out as it went
    // in.
    const auto dump = [&](RangeText& t) {
        std::int64_t address = 0;
        return CheckDumpAddress(area, t.first, address, DumpMove::Show);
    };
    // In each failing row with two addresses one text is good. It is completed to eight digits
    // even though the other fails: 7FFFF becomes 0007FFFF beside an untouched 12G4. Nine
    // characters are refused by their length, even where the value would fit, as in 000000012.
    // Completing adds zeros in front and leaves the case of the letters alone.
    const Row rows[] = {
        {"load_first", FieldError::FirstAddress, load, {"12G4", "7FFFF"}, {"12G4", "0007FFFF"}},
        {"load_last", FieldError::LastAddress, load, {"0", "7FFF "}, {"00000000", "7FFF "}},
        {"sum_first", FieldError::FirstAddress, sum, {"12G4", "7FFFF"}, {"12G4", "0007FFFF"}},
        {"sum_last_too_long",
         FieldError::LastAddress,
         sum,
         {"0", "000000012"},
         {"00000000", "000000012"}},
        {"fill_first", FieldError::Address, fill, {"12G4", "7FFFF"}, {"12G4", "0007FFFF"}},
        {"fill_last_sign", FieldError::Address, fill, {"0", "-1"}, {"00000000", "-1"}},
        // Read as digits it would be 00120012, above the last address.
        {"save_first_not_in_order_check",
         FieldError::FirstAddressJoined,
         save,
         {"12G4", "F"},
         {"12G4", "0000000F"}},
        {"save_last", FieldError::LastAddressJoined, save, {"0", "F G"}, {"00000000", "F G"}},
        {"image_first",
         FieldError::FirstAddressJoined,
         image,
         {"12G4", "7FFFF"},
         {"12G4", "0007FFFF"}},
        {"image_last_too_long",
         FieldError::LastAddressJoined,
         image,
         {"0", "123456789"},
         {"00000000", "123456789"}},
        {"dump", FieldError::DumpAddress, dump, {"12G4", ""}, {"12G4", ""}},
        // Lower case pasted is hex all the same.
        {"sum_lower_case", std::nullopt, sum, {"abc", "7ffff"}, {"00000abc", "0007ffff"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The check changes its argument, so it gets a copy and the row keeps its input.
        RangeText texts = row.texts;
        EXPECT_EQ(row.check(texts), row.expected);
        EXPECT_EQ(texts.first, row.shown.first);
        EXPECT_EQ(texts.last, row.shown.last);
    }
}

// A binary has no records, so its length field is not looked at: both an empty text and 100 pass
// there. For HEX and S the value must be 1 to FF, and an empty text counts as an error, not as a
// default.
TEST_F(FieldChecks, RecordLengthIsOneToFFForTheTextFormats) {
    const struct {
        const char* recordLength;
        const char* format;
        std::optional<FieldError> expected;
    } rows[] = {
        {"1", "HEX", std::nullopt},
        {"FF", "s", std::nullopt},
        {"100", "HEX", FieldError::RecordLength}, // a hand-edited setting only
        {"0", "S", FieldError::RecordLength},
        {"", "HEX", FieldError::RecordLength},
        {"", "BIN", std::nullopt},
        {"100", "bin", std::nullopt},
        // No format yet: the count is still needed, and refused first.
        {"00", "ELF", FieldError::RecordLength},
        {"10", "ELF", FieldError::FormatChoice},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.recordLength) + " " + row.format);
        // The other fields are valid, which leaves the length and the format as the only possible
        // causes of an error.
        SaveText texts{{"0", "F"},         row.recordLength, "abc",
                       "Object File Only", row.format,       "8-8SUM"};
        SaveValues values;
        EXPECT_EQ(CheckSaveFields(area, texts, values), row.expected);
    }
}

// The sign does not count towards the eight digits: +12345678 has nine characters and passes,
// while 123456789 has as many and fails. A sign is taken only in front, only once, and only with a
// digit after it.
TEST_F(FieldChecks, OffsetIsAnOptionalSignAndUpToEightDigits) {
    const struct {
        const char* offset;
        std::optional<std::int64_t> value; // nothing: OffsetForm
    } rows[] = {
        {"0", 0},
        {"1000", 0x1000},
        {"+1000", 0x1000},
        {"-1000", -0x1000},
        {"-7FFFFFFF", -0x7FFFFFFF},
        {"+12345678", 0x12345678},
        {"12345678", 0x12345678},
        {"123456789", std::nullopt},
        {"12-34", std::nullopt},
        {"+-1", std::nullopt},
        {"1+", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"1G", std::nullopt},
        {"+123456789", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        LoadText texts{"f.hex", {"0", "7FFFF"}, std::string(row.offset)};
        LoadValues values;
        const std::optional<FieldError> error = CheckLoadFields(area, texts, values);
        if (row.value) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(values.offset, *row.value);
        } else {
            EXPECT_EQ(error, FieldError::OffsetForm);
            // The offset is checked before the window is completed to eight digits. A form that
            // fails here therefore leaves the addresses as they were typed.
            EXPECT_EQ(texts.window.first, "0") << "completed before the offset was checked";
        }
    }
}

// A move steps by 10h from the address in the field and keeps the result within bounds: 7FF80 goes
// forward to 7FF90, which is as far as forward goes in this image, and 8 goes back to 0 instead of
// below it.
TEST_F(FieldChecks, DumpMovesStepAndCheckInTheirOwnOrder) {
    const struct {
        const char* name;
        const char* text;
        DumpMove move;
        std::optional<std::int64_t> address; // nothing: DumpAddress
    } rows[] = {
        {"show", "100", DumpMove::Show, 0x100},
        {"forward", "7FF80", DumpMove::Forward, 0x7FF90},
        {"forward_at_the_end_stays", "7FF90", DumpMove::Forward, 0x7FF90},
        {"forward_outside", "80000", DumpMove::Forward, std::nullopt},
        {"back_snaps_to_first", "8", DumpMove::Back, 0},
        {"back", "7FFFF", DumpMove::Back, 0x7FFEF},
        // Checked before stepping: one above the image does not step back in.
        {"back_outside", "80000", DumpMove::Back, std::nullopt},
        {"empty", "", DumpMove::Show, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = row.text;
        // No row expects -1, so a check that succeeds without setting the address is caught.
        std::int64_t address = -1;
        const std::optional<FieldError> error = CheckDumpAddress(area, text, address, row.move);
        if (row.address) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(address, *row.address);
        } else {
            EXPECT_EQ(error, FieldError::DumpAddress);
        }
    }
}

TEST(FieldErrorText, EachKindHasItsOwnWordsAndTheCountsShareTheWritersOne) {
    std::vector<std::string> texts;
    // The loop counts through the enum's values, so it relies on their being consecutive and on
    // DumpAddress being the last. A kind added after it would not be tested.
    for (int k = 0; k <= static_cast<int>(FieldError::DumpAddress); ++k) {
        const std::string text = FieldErrorText(static_cast<FieldError>(k));
        EXPECT_FALSE(text.empty()) << k;
        for (const std::string& other : texts) {
            EXPECT_NE(text, other) << k;
        }
        texts.push_back(text);
    }
    // The dialogs and the writer refuse the same record length, so both must say it in the same
    // words.
    EXPECT_STREQ(FieldErrorText(FieldError::RecordLength),
                 MessageText(MessageKind::HexRecordLength));
}

// Each name must parse back to its own value, and the lists fix both the spelling and the order. A
// change of either shows here.
TEST(Choices, NamesInTheDialogsOrderParsedWithoutRegardToCase) {
    std::vector<std::string> formats;
    for (ObjectFormat f : kObjectFormats) {
        formats.emplace_back(ObjectFormatName(f));
        EXPECT_EQ(ParseObjectFormat(ObjectFormatName(f)), f);
    }
    EXPECT_EQ(formats, (std::vector<std::string>{"BIN", "HEX", "S"}));
    std::vector<std::string> types;
    for (FileType t : kFileTypes) {
        types.emplace_back(FileTypeName(t));
        EXPECT_EQ(ParseFileType(FileTypeName(t)), t);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Object File Only", "YSM File Only",
                                               "Object and YSM File"}));
    EXPECT_EQ(ParseObjectFormat("hex"), ObjectFormat::IntelHex);
    EXPECT_EQ(ParseObjectFormat("s"), ObjectFormat::SRecord);
    EXPECT_EQ(ParseFileType("object file only"), FileType::ObjectOnly);
    // The whole name has to match: a trailing space, a mere beginning such as HE, or a longer word
    // such as S19 is refused. Each text is given to both parsers, and an empty one is no choice
    // for either.
    for (const char* bad : {"", "HEX ", "S19", "HE", "Object File", "YSM File Only "}) {
        EXPECT_EQ(ParseObjectFormat(bad), std::nullopt) << '"' << bad << '"';
        EXPECT_EQ(ParseFileType(bad), std::nullopt) << '"' << bad << '"';
    }
}

// Upper and lower case differ by 20h in ASCII, and so do 40 and 60, 5B and 7B, and the bytes 84
// and A4. Ignoring that bit without asking whether the byte is a letter would make these pairs
// equal.
TEST(EqualsIgnoringCase, FoldsAsciiLettersOnly) {
    EXPECT_TRUE(EqualsIgnoringCase("Object and YSM File", "OBJECT AND ysm file"));
    EXPECT_TRUE(EqualsIgnoringCase("", ""));
    EXPECT_FALSE(EqualsIgnoringCase("HEX", "HEX "));
    EXPECT_FALSE(EqualsIgnoringCase("@", "`")); // one apart like 'A' and 'a'
    EXPECT_FALSE(EqualsIgnoringCase("[", "{"));
    EXPECT_FALSE(EqualsIgnoringCase("\xC3\x84", "\xC3\xA4")); // UTF-8 letters stay as they are
}

} // namespace
} // namespace quillon
