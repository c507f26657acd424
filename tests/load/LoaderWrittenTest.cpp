// What a load marks written and which overlaps it records, through the real
// loader: runs of ascending records, records breaking into earlier ranges,
// the window, a failing record, S-records and binary files.
#include "base/AddressText.h"
#include "load/RecordPlacement.h"
#include "sums/FillGaps.h"
#include "support/LoaderFixture.h"

#include <cstring>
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

TEST_F(LoaderWritten, AFileLoadedOverAnotherIsComparedRecordByRecord) {
    std::string a;
    std::string b;
    for (unsigned i = 0; i < 8; ++i) {
        a += IntelHexLine(0, 0x100 + 16 * i, "00112233445566778899AABBCCDDEEFF") + "\n";
        // Records 3 and 4 of the second build differ, 3 in its last byte, 4
        // in its first: one overlap across the two.
        b += IntelHexLine(0, 0x100 + 16 * i,
                          i == 2   ? "00112233445566778899AABBCCDDEE00"
                          : i == 3 ? "01112233445566778899AABBCCDDEEFF"
                          : i == 6 ? "00112233445566778899AABBCC00EEFF"
                                   : "00112233445566778899AABBCCDDEEFF") +
             "\n";
    }
    Load("a.hex", a);
    Load("b.hex", b + IntelHexLine(0, 0x180, "42") + "\n");
    EXPECT_EQ(Ranges(), "0100-0180:b.hex 1-9 ");
    ASSERT_EQ(state.Written.Overlaps().size(), 2u);
    EXPECT_EQ(state.Written.Overlaps()[0].first, 0x12F);
    EXPECT_EQ(state.Written.Overlaps()[0].last, 0x130);
    EXPECT_EQ(state.Written.Overlaps()[0].line, 3u);
    EXPECT_EQ(state.Written.Overlaps()[1].first, 0x16D);
    EXPECT_EQ(state.Written.Overlaps()[1].line, 7u);
    EXPECT_EQ(Hex(0x12E, 4), "EE000111");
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

// Random loads (each a run of records through the loader's placement) and
// fills on a small image against a byte-by-byte model: who wrote each byte,
// that ranges stay sorted, apart and merged within a source, and that the
// overlaps are exactly the bytes written again with another value.
TEST(LoaderWrittenModel, AgreesWithAByteByByteModel) {
    constexpr int kBytes = 256;
    SharedState state;
    ASSERT_TRUE(state.NewImage(0, kBytes - 1));
    std::vector<SourceId> owner(kBytes, kNoSource);
    std::vector<bool> differs(kBytes, false);
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const auto check = [&](int round) {
        // Every differing byte lies in an overlap; every overlap starts and
        // ends on one.
        std::vector<bool> covered(kBytes, false);
        for (const Overlap& o : state.Written.Overlaps()) {
            ASSERT_TRUE(differs[static_cast<std::size_t>(o.first)]) << round;
            ASSERT_TRUE(differs[static_cast<std::size_t>(o.last)]) << round;
            for (std::int64_t i = o.first; i <= o.last; ++i) {
                covered[static_cast<std::size_t>(i)] = true;
            }
        }
        for (int i = 0; i < kBytes; ++i) {
            ASSERT_TRUE(!differs[static_cast<std::size_t>(i)] ||
                        covered[static_cast<std::size_t>(i)])
                << round << " at " << i;
        }
        std::vector<SourceId> seen(kBytes, kNoSource);
        const std::vector<WrittenRange>& ranges = state.Written.Ranges();
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            ASSERT_LE(ranges[k].first, ranges[k].last);
            if (k > 0) {
                ASSERT_GT(ranges[k].first, ranges[k - 1].last);
                ASSERT_FALSE(ranges[k].first == ranges[k - 1].last + 1 &&
                             ranges[k].source == ranges[k - 1].source)
                    << "touching ranges of one source are one";
            }
            for (std::int64_t i = ranges[k].first; i <= ranges[k].last; ++i) {
                seen[static_cast<std::size_t>(i)] = ranges[k].source;
            }
        }
        ASSERT_EQ(seen, owner) << round;
    };
    for (int round = 0; round < 400; ++round) {
        // Overlaps are checked round by round: forget the earlier ones.
        state.Written.Reset();
        std::fill(owner.begin(), owner.end(), kNoSource);
        std::fill(differs.begin(), differs.end(), false);
        for (int load = 0; load < 4; ++load) {
            if (next(6) == 0) {
                // Fill Gaps: only what nothing wrote, around the end as well.
                const auto first = static_cast<std::int64_t>(next(kBytes));
                const auto last = static_cast<std::int64_t>(next(kBytes));
                const SourceId fill = state.Written.NextSource();
                std::int64_t unwritten = 0;
                std::int64_t i = first;
                do {
                    unwritten += owner[static_cast<std::size_t>(i)] == kNoSource ? 1 : 0;
                    i = (i + 1) % kBytes;
                } while (i != (last + 1) % kBytes);
                ASSERT_EQ(FillGaps(state, first, last, 7), unwritten) << round;
                i = first;
                do {
                    auto& o = owner[static_cast<std::size_t>(i)];
                    if (o == kNoSource) {
                        o = fill;
                        ASSERT_EQ(*state.Buffer.At(i), 7) << round;
                    }
                    i = (i + 1) % kBytes;
                } while (i != (last + 1) % kBytes);
                ASSERT_NO_FATAL_FAILURE(check(round));
                continue;
            }
            if (next(4) == 0) {
                const auto first = static_cast<std::int64_t>(next(kBytes));
                const auto last = static_cast<std::int64_t>(next(kBytes));
                StoreBlock(state, first, last, static_cast<int>(next(3)));
                const std::vector<WrittenRange>& ranges = state.Written.Ranges();
                const SourceId fill = ranges[state.Written.FirstEndingAtOrAfter(first)].source;
                // first..last, around the end when first is above last.
                std::int64_t i = first;
                do {
                    owner[static_cast<std::size_t>(i)] = fill;
                    i = (i + 1) % kBytes;
                } while (i != (last + 1) % kBytes);
                continue;
            }
            {
                const SourceId source = state.Written.NextSource();
                RecordPlacement placement(state.Buffer, state.Written, "f", 0, kBytes - 1, 0);
                auto at = static_cast<std::int64_t>(next(kBytes));
                const int records = 1 + static_cast<int>(next(20));
                for (int r = 0; r < records; ++r) {
                    // Mostly the next record's address, as files run.
                    if (next(4) == 0) {
                        at = static_cast<std::int64_t>(next(kBytes));
                    }
                    const auto n = static_cast<std::int64_t>(
                        1 +
                        next(std::min<std::uint32_t>(16, static_cast<std::uint32_t>(kBytes - at))));
                    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
                    for (std::int64_t i = 0; i < n; ++i) {
                        const auto a = static_cast<std::size_t>(at + i);
                        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next(3));
                        differs[a] = differs[a] || (owner[a] != kNoSource &&
                                                    *state.Buffer.At(at + i) !=
                                                        bytes[static_cast<std::size_t>(i)]);
                        owner[a] = source;
                    }
                    placement.Write(at, bytes.size(), r + 1, [&](std::uint8_t* dst, std::size_t m) {
                        std::memcpy(dst, bytes.data(), m);
                        return m;
                    });
                    at = at + n < kBytes ? at + n : 0;
                }
            }
            ASSERT_NO_FATAL_FAILURE(check(round));
        }
    }
}

} // namespace
} // namespace quillon::test
