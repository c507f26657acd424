// The records --save warns about are exactly those the common readers take
// differently: random HEX saves below and across 1 MiB, read by srec_cat,
// objcopy and Python's intelhex, which agree on a file exactly when no
// warning is found for it.
#include "peers/PeerTools.h"
#include "save/HexReadingRisk.h"
#include "save/Writers.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace quillon::test {
namespace {

// The hull of what each reader places, gaps FF, from the range's first
// address on: srec_cat and intelhex straight, objcopy by way of the S3
// records it converts the file to (whose addresses leave nothing to read
// differently).
std::string ReadWith(const std::string& reader, const std::string& file, std::int64_t first,
                     std::int64_t last, const TempDir& dir, std::string& error) {
    if (reader == "srec_cat") {
        return SrecCatWindow(file, kSrecIntel, first, last, error).value_or("");
    }
    if (reader == "objcopy") {
        const std::string s = dir.file("objcopy.s");
        const ProcessResult r =
            RunProcess({"objcopy", "-I", "ihex", "-O", "srec", "--srec-forceS3", file, s});
        if (r.status != 0) {
            error = r.err;
            return {};
        }
        // Wider than the range: a misplaced byte must not be cropped away.
        return SrecCatWindow(s, kSrecMotorola, first, last + 0x200000, error).value_or("");
    }
    const IntelHexReading reading = IntelHexRead(file);
    error = reading.error;
    return reading.ranges.empty()
               ? std::string()
               : std::string(static_cast<std::size_t>(reading.ranges.front().first - first),
                             '\xFF') +
                     reading.bytes;
}

TEST(SaveRiskMatchesReaders, ReadersAgreeExactlyWhenNothingIsFound) {
    QUILLON_REQUIRE_SRECORD();
    QUILLON_REQUIRE_INTELHEX();
    if (!OnPath("objcopy")) {
        GTEST_SKIP() << "objcopy (package binutils) is not on PATH";
    }
    std::mt19937_64 random(11);
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    int risky = 0;
    int safe = 0;
    for (int round = 0; round < 24; ++round) {
        SharedState state;
        ASSERT_TRUE(state.NewImage(0, 0x12FFFF));
        for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
            state.Buffer.Bytes[i] = static_cast<std::uint8_t>(random());
        }
        // Near a 64 KiB boundary, often below 1 MiB and sometimes across it.
        const std::int64_t boundary = 0x10000 * between(0, 0x12);
        state.SaveFirstAddr = std::max<std::int64_t>(0, boundary - between(1, 0x300));
        state.SaveLastAddr = std::min<std::int64_t>(
            0x12FFFF, state.SaveFirstAddr + between(0, round % 3 == 0 ? 0x20000 : 0x600));
        state.SaveRecordLength = between(1, 0xFF);
        if (round % 4 == 1) {
            state.SaveRecordLength = 0x10; // the default, often on the boundaries
            state.SaveFirstAddr = state.SaveFirstAddr / 0x10 * 0x10;
        }
        SCOPED_TRACE(std::to_string(state.SaveFirstAddr) + "-" +
                     std::to_string(state.SaveLastAddr) + " length " +
                     std::to_string(state.SaveRecordLength));
        TempDir dir;
        const std::string file = dir.file("save.hex");
        RecordingSink sink;
        WriteHexFile(state, sink, file);
        ASSERT_TRUE(sink.empty());

        const std::string meant(
            reinterpret_cast<const char*>(state.Buffer.At(state.SaveFirstAddr)),
            static_cast<std::size_t>(state.SaveLastAddr - state.SaveFirstAddr + 1));
        bool allAlike = true;
        std::string errors;
        for (const std::string reader : {"srec_cat", "objcopy", "intelhex"}) {
            std::string error;
            std::string got =
                ReadWith(reader, file, state.SaveFirstAddr, state.SaveLastAddr, dir, error);
            // A reader that refuses the file (srec_cat on bytes it wrapped onto
            // others) reads it differently too.
            if (!error.empty()) {
                errors += reader;
                errors += ": ";
                errors += error;
                allAlike = false;
                continue;
            }
            // Trailing padding of the wider window is no difference.
            got.erase(std::min(got.size(), got.find_last_not_of('\xFF') + 1));
            std::string want = meant;
            want.erase(std::min(want.size(), want.find_last_not_of('\xFF') + 1));
            allAlike = allAlike && got == want;
        }
        const bool found =
            FindHexReadingRisk(state.SaveFirstAddr, state.SaveLastAddr, state.SaveRecordLength)
                .has_value();
        EXPECT_EQ(found, !allAlike) << errors;
        (found ? risky : safe) += 1;
    }
    // The draw covers both outcomes.
    EXPECT_GT(risky, 3);
    EXPECT_GT(safe, 3);
}

} // namespace
} // namespace quillon::test
