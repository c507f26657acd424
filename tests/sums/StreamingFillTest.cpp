#include "sums/StreamingFill.h"

#include "image/SharedState.h"
#include "sums/FillGaps.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace quillon {
namespace {

// Every start within a cache line and every length around the sizes where
// the stores change (whole lines, the plain head and tail): exactly the run
// changes.
TEST(StreamingFill, SetsExactlyTheRunAtEveryAlignment) {
    constexpr std::size_t kRoom = 1024;
    std::vector<std::uint8_t> bytes(kRoom);
    for (const std::size_t n : {0, 1, 63, 64, 127, 128, 129, 191, 256, 300, 700}) {
        for (std::size_t at = 0; at < 80; ++at) {
            for (std::size_t i = 0; i < kRoom; ++i) {
                bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
            }
            {
                StreamingFill fill(0xA5);
                fill.Fill(bytes.data() + at, n);
            }
            for (std::size_t i = 0; i < kRoom; ++i) {
                const bool inside = i >= at && i < at + n;
                ASSERT_EQ(bytes[i], inside ? 0xA5 : static_cast<std::uint8_t>(i * 7 + 1))
                    << "length " << n << " at " << at << ", byte " << i;
            }
        }
    }
}

// A range large enough for Fill Gaps to go past the caches: the written
// bytes stay, every gap is set, up to both ends.
TEST(StreamingFill, FillGapsOverALargeRangeKeepsWhatWasWritten) {
    SharedState state;
    constexpr std::int64_t kLast = (std::int64_t{48} << 20) - 1;
    ASSERT_TRUE(state.NewImage(0, kLast));
    ASSERT_GT(kLast + 1, StreamingFill::kWorthAbove);
    const SourceId file = state.Written.AddSource(SourceKind::File, "a.hex");
    std::vector<std::int64_t> starts;
    for (std::int64_t at = 1; at + 40 < kLast; at += 0x12345) {
        starts.push_back(at);
        *state.Buffer.At(at) = 0x11;
        *state.Buffer.At(at + 33) = 0x22;
        state.Written.AddRun(at, at + 33, file, 1, 1);
    }
    const std::int64_t unwritten = kLast + 1 - 34 * static_cast<std::int64_t>(starts.size());
    EXPECT_EQ(FillGaps(state, 0, kLast, 0), unwritten);
    EXPECT_EQ(*state.Buffer.At(0), 0);
    EXPECT_EQ(*state.Buffer.At(kLast), 0);
    for (const std::int64_t at : starts) {
        ASSERT_EQ(*state.Buffer.At(at - 1), 0) << at;
        ASSERT_EQ(*state.Buffer.At(at), 0x11) << at;
        ASSERT_EQ(*state.Buffer.At(at + 1), 0xFF) << at;
        ASSERT_EQ(*state.Buffer.At(at + 33), 0x22) << at;
        ASSERT_EQ(*state.Buffer.At(at + 34), 0) << at;
    }
    EXPECT_EQ(state.Written.Ranges().size(), 2 * starts.size() + 1);
}

} // namespace
} // namespace quillon
