/*
 * Saves a range with each of three writers, loads the file into a second, blank image and compares
 * the two images byte by byte. The saving and the loading side have their own state and sink, so
 * the file and the range handed to the loader are what links them. Each writer runs with each
 * range.
 */
#include "load/ObjectFileLoader.h"
#include "save/WriterFixture.h"
#include "save/Writers.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>

namespace quillon {
namespace {

struct WriterRow {
    const char* name;
    const char* fileName; // its extension picks the loader's format
    std::function<void(SharedState&, MessageSink&, const std::string&)> write;
};
void PrintTo(const WriterRow& row, std::ostream* os) {
    *os << row.name;
}

struct RangeRow {
    const char* name;
    std::int64_t imageFirst;
    std::int64_t imageLast;
    std::int64_t first;
    std::int64_t last;
    std::int64_t recordLength;
};
void PrintTo(const RangeRow& row, std::ostream* os) {
    *os << row.name;
}

class WriteLoadRoundTrip : public testing::TestWithParam<std::tuple<WriterRow, RangeRow>>,
                           protected test::WriterFixture {};

// What a writer saves, the loader puts back at the same addresses, and
// nothing else: the bytes around the range stay blank.
TEST_P(WriteLoadRoundTrip, LoadsBackTheSameBytes) {
    const auto& [writer, range] = GetParam();
    // The pattern matters: with a blank image the comparison would pass even if nothing were
    // loaded.
    SetImage(range.imageFirst, range.imageLast);
    SetRange(range.first, range.last, range.recordLength);
    const std::string path = dir.file(writer.fileName);
    writer.write(state, sink, path);
    ASSERT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());

    SharedState loaded;
    // Same bounds as the saved image, so that one address can be looked up in both.
    loaded.Buffer = test::MakeImage(range.imageFirst, range.imageLast);
    loaded.LoadFilePath = path;
    test::RecordingSink loadSink{&loaded};
    LoadObjectFile(loaded, loadSink, range.first, range.last, writer.fileName);
    ASSERT_TRUE(loadSink.empty()) << DescribeMessage(loadSink.messages.front());
    EXPECT_EQ(loaded.ErrorFlag, kErrorNone);

    // Wrong bytes are counted and reported once, since a check per byte could log a failure for
    // each of 80000 addresses.
    std::int64_t wrong = 0;
    std::int64_t firstWrong = -1;
    // The counter must be wider than 32 bits: with imageLast at FFFFFFFF a 32-bit one would wrap
    // to 0 and the loop would not end.
    for (std::int64_t a = range.imageFirst; a <= range.imageLast; ++a) {
        const bool saved = range.first <= a && a <= range.last;
        if (*loaded.Buffer.At(a) != (saved ? *state.Buffer.At(a) : kBlankByte)) {
            ++wrong;
            firstWrong = firstWrong < 0 ? a : firstWrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong byte at " << std::hex << firstWrong;
}

// Record lengths must stay within what an S-record can hold at the row's addresses, or the writer
// refuses the save: FB is the most below 1000000, FA above it. In s2_to_s3 the second record
// starts at FFFFF1 and runs to 10000E0, across the change of type, and the third starts at
// 10000E1.
INSTANTIATE_TEST_SUITE_P(
    Writers, WriteLoadRoundTrip,
    testing::Combine(
        testing::Values(WriterRow{"hex", "out.hex", WriteHexFile},
                        WriterRow{"srecord", "out.s", WriteSRecordFile},
                        WriterRow{"binary", "out.bin", WriteBinFile}),
        testing::Values(RangeRow{"default_image", 0x0, 0x7FFFF, 0x0, 0x7FFFF, 0x10},
                        RangeRow{"one_byte", 0x10000, 0x1FFFF, 0x12345, 0x12345, 0x10},
                        // Records that straddle every 64 KiB boundary.
                        RangeRow{"unaligned_long_records", 0x0, 0x3FFFF, 0xFFF1, 0x2FF0F, 0xFB},
                        RangeRow{"across_1mb", 0xF0000, 0x10FFFF, 0xF8001, 0x107FFE, 0x20},
                        RangeRow{"s2_to_s3", 0xFF0000, 0x100FFFF, 0xFFFF01, 0x1000100, 0xF0},
                        RangeRow{"top_of_address_space", 0xFFFF0000, 0xFFFFFFFF, 0xFFFF0000,
                                 0xFFFFFFFF, 0xFA})),
    [](const testing::TestParamInfo<WriteLoadRoundTrip::ParamType>& row) {
        // Both names are needed, as each writer name occurs once per range and test names must be
        // unique.
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

} // namespace
} // namespace quillon
