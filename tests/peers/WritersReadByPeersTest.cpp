// Files our writers produce read back identically in srec_cat and in Python's
// intelhex: the same bytes at the same addresses, and nothing else. Images
// are random (fixed seeds), ranges cross 64 KiB and 1 MiB boundaries, record
// lengths are random.
#include "base/AddressText.h"
#include "image/SharedState.h"
#include "peers/PeerTools.h"
#include "save/Writers.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>

namespace quillon::test {
namespace {

constexpr std::int64_t kMiB = 0x100000;
constexpr std::int64_t kTop = 0xFFFFFFFF;

// Where a range starts and ends. anchor: a boundary that the range crosses
// with a record starting exactly on it (first = anchor - k * length), so that
// no record runs across it; 0 leaves first wherever it falls.
struct Shape {
    const char* name;
    std::int64_t firstLo;
    std::int64_t firstHi;
    std::int64_t lastLo;
    std::int64_t lastHi;
    std::int64_t anchor;
    // srec_cat wraps a record that runs across a 64 KiB boundary under a
    // type 02 base (see ReadsDifferentlyByDesignTest): such files are
    // compared with intelhex only.
    bool hexRecordsCrossSegmentBoundaries;
};

const Shape kShapes[] = {
    {"inside_the_first_64k", 0, 0xF000, 0, 0xFFFF, 0, false},
    // With no extended address record before it, nothing wraps.
    {"across_64k_from_block_0", 0xC000, 0xFFFF, 0x10000, 0x1FFFF, 0, false},
    {"across_64k_in_segment_blocks", 0x4F000, 0x4FFFF, 0x50000, 0x5FFFF, 0x50000, false},
    {"across_1mib", 0xFF000, 0xFFFFF, kMiB, 0x13FFFF, kMiB, false},
    {"across_64k_above_1mib", 0x2F0000, 0x2FFFFF, 0x300000, 0x33FFFF, 0, false},
    {"up_to_the_top_of_memory", 0xFFFD0000, 0xFFFEFFFF, kTop, kTop, 0, false},
    {"across_segments_and_1mib_anywhere", 0xC8000, 0xE0000, kMiB, 0x110000, 0, true},
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

struct Draw {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t recordLength = 0;
};

Draw DrawRange(const Shape& s, unsigned seed, std::int64_t maxRecordLength) {
    std::mt19937_64 random(seed);
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    Draw d;
    d.recordLength = between(1, maxRecordLength);
    d.first = between(s.firstLo, s.firstHi);
    if (s.anchor != 0) {
        d.first =
            s.anchor - (s.anchor - d.first + d.recordLength - 1) / d.recordLength * d.recordLength;
    }
    d.last = between(std::max(s.lastLo, d.first), s.lastHi);
    return d;
}

// An image a little larger than the range, of random bytes.
SharedState RandomImage(const Draw& d, unsigned seed) {
    SharedState state;
    const std::int64_t first = std::max<std::int64_t>(0, d.first - 64);
    const std::int64_t last = std::min<std::int64_t>(kTop, d.last + 64);
    EXPECT_TRUE(CreateImage(state.Buffer, first, last));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed * 7919U));
    for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
        state.Buffer.Bytes[i] = static_cast<std::uint8_t>(random());
    }
    state.SaveFirstAddr = d.first;
    state.SaveLastAddr = d.last;
    state.SaveRecordLength = d.recordLength;
    return state;
}

std::string Describe(const Draw& d) {
    return "range " + AddressToHex(d.first) + "-" + AddressToHex(d.last) + ", record length " +
           std::to_string(d.recordLength);
}

using Row = std::tuple<Shape, unsigned>;

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return std::string(std::get<0>(info.param).name) + "_seed" +
           std::to_string(std::get<1>(info.param));
}

class WritersReadByPeers : public ::testing::TestWithParam<Row> {
  protected:
    // Writes the drawn range with write; the file's path.
    template <typename Writer> std::string WriteWith(Writer write, const char* name) {
        state = RandomImage(draw, std::get<1>(GetParam()));
        std::string path = dir.file(name);
        RecordingSink sink;
        write(state, sink, path);
        EXPECT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());
        return path;
    }

    void ExpectSrecCatReads(const std::string& path, std::string_view format) {
        std::string error;
        EXPECT_EQ(SrecInfoRanges(path, format, error),
                  (std::vector<DataRange>{{draw.first, draw.last}}))
            << error;
        const auto bytes = SrecCatWindow(path, format, draw.first, draw.last, error);
        ASSERT_TRUE(bytes) << error;
        const std::string expected = ImageBytes(state.Buffer, draw.first, draw.last);
        EXPECT_TRUE(*bytes == expected) << FirstDifference(*bytes, expected, draw.first);
    }

    Draw draw;
    SharedState state;
    TempDir dir;
};

TEST_P(WritersReadByPeers, IntelHexFile) {
    QUILLON_REQUIRE_INTELHEX();
    QUILLON_REQUIRE_SRECORD();
    const auto& [shape, seed] = GetParam();
    draw = DrawRange(shape, seed, 0xFF);
    SCOPED_TRACE(Describe(draw));
    const std::string path = WriteWith(WriteHexFile, "out.hex");

    const IntelHexReading reading = IntelHexRead(path);
    EXPECT_EQ(reading.ranges, (std::vector<DataRange>{{draw.first, draw.last}})) << reading.error;
    const std::string expected = ImageBytes(state.Buffer, draw.first, draw.last);
    EXPECT_TRUE(reading.bytes == expected) << FirstDifference(reading.bytes, expected, draw.first);

    if (!shape.hexRecordsCrossSegmentBoundaries) {
        ExpectSrecCatReads(path, kSrecIntel);
    }
}

TEST_P(WritersReadByPeers, SRecordFile) {
    QUILLON_REQUIRE_SRECORD();
    const auto& [shape, seed] = GetParam();
    // The longest S3 record the count field allows.
    draw = DrawRange(shape, seed, 0xFF - 5);
    SCOPED_TRACE(Describe(draw));
    const std::string path = WriteWith(WriteSRecordFile, "out.s");
    ExpectSrecCatReads(path, kSrecMotorola);
}

INSTANTIATE_TEST_SUITE_P(Random, WritersReadByPeers,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values(1U, 2U, 3U)),
                         RowName);

} // namespace
} // namespace quillon::test
