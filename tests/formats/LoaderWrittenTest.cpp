// What a load marks written and which overlaps it records, through the real
// loader: runs of ascending records, records breaking into earlier ranges,
// the window, a failing record, S-records and binary files.
#include "image/AddressText.h"
#include "support/LoaderFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon::test {
namespace {

class LoaderWritten : public LoaderFixture {
  protected:
    // "first-last:name lines" for each range.
    std::string Ranges() const {
        std::string out;
        for (const WrittenRange& r : state.Written.Ranges()) {
            out += HexDigits(static_cast<std::uint64_t>(r.first), 4) + '-' +
                   HexDigits(static_cast<std::uint64_t>(r.last), 4) + ':' +
                   state.Written.Source(r.source).name.substr(
                       state.Written.Source(r.source).name.rfind('/') + 1) +
                   ' ' + std::to_string(r.firstLine) + '-' + std::to_string(r.lastLine) + ' ';
        }
        return out;
    }
};

TEST_F(LoaderWritten, AscendingRecordsAreOneRangeCutAtTheWindow) {
    Load("a.hex",
         IntelHexLine(0, 0x0FF8, "0102030405060708") + "\n" +
             IntelHexLine(0, 0x1000, "0102030405060708") + "\n" +
             IntelHexLine(0, 0x1008, "01020304") + "\n" + IntelHexLine(0, 0x2000, "01") +
             "\n:00000001FF\n",
         0x1000, 0x1009);
    EXPECT_EQ(Ranges(), "1000-1009:a.hex 2-3 ");
    EXPECT_TRUE(state.Written.Overlaps().empty());
}

TEST_F(LoaderWritten, ARecordOverAnEarlierFileBreaksTheRunAndIsCompared) {
    Load("a.hex", IntelHexLine(0, 0x100, "00000000000000000000000000000000") + "\n");
    Load("b.hex", IntelHexLine(0, 0x0F0, "11111111111111111111111111111111") + "\n" +
                      IntelHexLine(0, 0x100, "00000000000000000000000000000022") + "\n" +
                      IntelHexLine(0, 0x110, "33") + "\n");
    EXPECT_EQ(Ranges(), "00F0-0110:b.hex 1-3 ");
    ASSERT_EQ(state.Written.Overlaps().size(), 1u);
    const Overlap& o = state.Written.Overlaps()[0];
    EXPECT_EQ(o.first, 0x10F);
    EXPECT_EQ(o.last, 0x10F);
    EXPECT_EQ(o.line, 2u);
    EXPECT_EQ(state.Written.Source(o.earlier).name, dir.file("a.hex"));
}

TEST_F(LoaderWritten, AFailingRecordKeepsWhatItPlaced) {
    std::string bad = IntelHexLine(0, 0x200, "0102");
    bad.back() = bad.back() == '0' ? '1' : '0';
    Load("a.hex",
         IntelHexLine(0, 0x1FE, "AABB") + "\n" + bad + "\n" + IntelHexLine(0, 0x202, "03") + "\n");
    ASSERT_TRUE(state.Failed());
    EXPECT_EQ(Ranges(), "01FE-0201:a.hex 1-2 ");
}

TEST_F(LoaderWritten, SRecordsOverThemselvesAndBinaryFilesAreTracked) {
    // The second record writes its first byte again, with another value.
    Load("a.s", SRecordLine(1, 0x300, "0102") + "\n" + SRecordLine(1, 0x301, "0903") + "\n");
    EXPECT_EQ(Ranges(), "0300-0302:a.s 1-2 ");
    ASSERT_EQ(state.Written.Overlaps().size(), 1u);
    EXPECT_EQ(state.Written.Overlaps()[0].first, 0x301);
    EXPECT_EQ(state.Written.Overlaps()[0].earlier, state.Written.Overlaps()[0].source);

    // 4 bytes at 2FF: one on nothing, two equal (01 09 at 300, 301: 301
    // differs), one on 302 equal.
    Load("b.bin", std::string("\x55\x01\x07\x03", 4), 0x2FF, 0x7FFFF);
    EXPECT_EQ(Ranges(), "02FF-0302:b.bin 0-0 ");
    ASSERT_EQ(state.Written.Overlaps().size(), 2u);
    EXPECT_EQ(state.Written.Overlaps()[1].first, 0x301);
    EXPECT_EQ(state.Written.Overlaps()[1].last, 0x301);
    EXPECT_EQ(Hex(0x2FF, 4), "55010703");
}

} // namespace
} // namespace quillon::test
