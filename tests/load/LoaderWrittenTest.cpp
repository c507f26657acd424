// What a load marks written and which overlaps it records, through the real
// loader: runs of ascending records, records breaking into earlier ranges,
// the window, a failing record, S-records and binary files.
#include "base/AddressText.h"
#include "load/ParallelTextLoad.h"
#include "load/RecordPlacement.h"
#include "sums/FillGaps.h"
#include "support/LoaderFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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
    EXPECT_EQ(o.firstLine, 2u);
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
    EXPECT_EQ(state.Written.Overlaps()[0].firstLine, 3u);
    EXPECT_EQ(state.Written.Overlaps()[1].first, 0x16D);
    EXPECT_EQ(state.Written.Overlaps()[1].firstLine, 7u);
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

// Random loads (each a run of records through the loader's placement, most
// of one length on lines that follow one another) and fills on a small
// image against a byte-by-byte model of who wrote each byte from which line:
// the ranges stay sorted, apart and merged within a source, and the
// overlaps are exactly the runs of bytes written again with another value,
// each with the lines that wrote them before.
TEST(LoaderWrittenModel, AgreesWithAByteByByteModel) {
    constexpr int kBytes = 256;
    SharedState state;
    ASSERT_TRUE(state.NewImage(0, kBytes - 1));
    std::vector<SourceId> owner(kBytes, kNoSource);
    std::vector<std::uint32_t> ownerLine(kBytes, 0);
    // The fills' sources of this round: what they wrote is padding.
    std::vector<SourceId> fills;
    const auto padding = [&](SourceId s) {
        return std::find(fills.begin(), fills.end(), s) != fills.end();
    };
    std::vector<Overlap> expected;
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // The model's side of one byte written, before the image has it.
    const auto model = [&](std::int64_t at, std::uint8_t value, SourceId source,
                           std::uint32_t line) {
        const auto a = static_cast<std::size_t>(at);
        if (owner[a] != kNoSource && !padding(owner[a]) && *state.Buffer.At(at) != value) {
            if (!expected.empty() && expected.back().source == source &&
                expected.back().earlier == owner[a] && expected.back().last + 1 == at) {
                Overlap& o = expected.back();
                o.last = at;
                o.firstLine = std::min(o.firstLine, line);
                o.lastLine = std::max(o.lastLine, line);
                o.earlierFirstLine = std::min(o.earlierFirstLine, ownerLine[a]);
                o.earlierLastLine = std::max(o.earlierLastLine, ownerLine[a]);
            } else {
                expected.push_back(
                    Overlap{at, at, source, line, line, owner[a], ownerLine[a], ownerLine[a]});
            }
        }
        owner[a] = source;
        ownerLine[a] = line;
    };
    const auto describe = [](const std::vector<Overlap>& overlaps) {
        std::string out;
        for (const Overlap& o : overlaps) {
            out += std::to_string(o.first) + "-" + std::to_string(o.last) + " " +
                   std::to_string(o.source) + "@" + std::to_string(o.firstLine) + "-" +
                   std::to_string(o.lastLine) + " on " + std::to_string(o.earlier) + "@" +
                   std::to_string(o.earlierFirstLine) + "-" + std::to_string(o.earlierLastLine) +
                   "\n";
        }
        return out;
    };
    const auto check = [&](int round) {
        ASSERT_EQ(describe(state.Written.Overlaps()), describe(expected)) << round;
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
    // first..last, around the end when first is above last.
    const auto forEach = [&](std::int64_t first, std::int64_t last, const auto& on) {
        std::int64_t i = first;
        do {
            on(i);
            i = (i + 1) % kBytes;
        } while (i != (last + 1) % kBytes);
    };
    for (int round = 0; round < 600; ++round) {
        // Overlaps are checked round by round: forget the earlier ones.
        state.Written.Reset();
        std::fill(owner.begin(), owner.end(), kNoSource);
        fills.clear();
        expected.clear();
        for (int load = 0; load < 4; ++load) {
            const auto first = static_cast<std::int64_t>(next(kBytes));
            const auto last = static_cast<std::int64_t>(next(kBytes));
            if (next(6) == 0) {
                // Fill Gaps: only what nothing wrote.
                const SourceId fill = state.Written.NextSource();
                std::int64_t unwritten = 0;
                forEach(first, last, [&](std::int64_t i) {
                    unwritten += owner[static_cast<std::size_t>(i)] == kNoSource ? 1 : 0;
                });
                if (unwritten > 0) { // else the fill adds no source
                    fills.push_back(fill);
                }
                ASSERT_EQ(FillGaps(state, first, last, 7), unwritten) << round;
                forEach(first, last, [&](std::int64_t i) {
                    auto& o = owner[static_cast<std::size_t>(i)];
                    if (o == kNoSource) {
                        o = fill;
                        ownerLine[static_cast<std::size_t>(i)] = 0;
                        ASSERT_EQ(*state.Buffer.At(i), 7) << round;
                    }
                });
                ASSERT_NO_FATAL_FAILURE(check(round));
                continue;
            }
            if (next(4) == 0) {
                // Block Store: its changes of written bytes are overlaps
                // too, but for those of padding.
                const SourceId fill = state.Written.NextSource();
                fills.push_back(fill);
                const auto data = static_cast<std::uint8_t>(next(3));
                forEach(first, last, [&](std::int64_t i) { model(i, data, fill, 0); });
                StoreBlock(state, first, last, data);
                ASSERT_NO_FATAL_FAILURE(check(round));
                continue;
            }
            {
                const SourceId source = state.Written.NextSource();
                RecordPlacement placement(state.Buffer, state.Written, "f", 0, kBytes - 1, 0);
                auto at = static_cast<std::int64_t>(next(kBytes));
                const int records = 1 + static_cast<int>(next(20));
                const std::int64_t length = 1 + next(12);
                std::uint32_t line = 1 + next(3);
                for (int r = 0; r < records; ++r) {
                    // Mostly the next record's address and line, as files
                    // run, and mostly records of one length.
                    if (next(4) == 0) {
                        at = static_cast<std::int64_t>(next(kBytes));
                    }
                    line += next(5) == 0 ? 2 : 1;
                    const std::int64_t room = kBytes - at;
                    const std::int64_t n =
                        std::min<std::int64_t>(room, next(3) != 0 ? length : 1 + next(16));
                    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
                    for (std::int64_t i = 0; i < n; ++i) {
                        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next(3));
                        model(at + i, bytes[static_cast<std::size_t>(i)], source, line);
                    }
                    // Both ways in: the readers' Put and the binary reader's Write.
                    if (next(2) == 0) {
                        placement.Put(Landing{false, at, n, 0}, bytes.data(), line);
                    } else {
                        placement.Write(at, bytes.size(), line,
                                        [&](std::uint8_t* dst, std::size_t m) {
                                            std::memcpy(dst, bytes.data(), m);
                                            return m;
                                        });
                    }
                    at = at + n < kBytes ? at + n : 0;
                }
            }
            ASSERT_NO_FATAL_FAILURE(check(round));
        }
    }
}

// The data bytes of an Intel HEX file with the line of each, read plainly:
// 00 data, 02 and 04 bases, 01 the end.
std::map<std::int64_t, std::pair<std::uint8_t, std::uint32_t>> HexBytes(const std::string& path) {
    std::map<std::int64_t, std::pair<std::uint8_t, std::uint32_t>> bytes;
    std::ifstream in(path);
    std::string text;
    std::int64_t base = 0;
    for (std::uint32_t line = 1; std::getline(in, text); ++line) {
        const auto field = [&](std::size_t at, std::size_t n) {
            return std::stoll(text.substr(at, n), nullptr, 16);
        };
        const auto count = field(1, 2);
        const auto type = field(7, 2);
        if (type == 1) {
            break;
        }
        if (type == 2 || type == 4) {
            base = field(9, 4) * (type == 2 ? 16 : 65536);
        } else if (type == 0) {
            for (std::int64_t i = 0; i < count; ++i) {
                bytes[base + field(3, 4) + i] = {
                    static_cast<std::uint8_t>(field(9 + 2 * static_cast<std::size_t>(i), 2)), line};
            }
        }
    }
    return bytes;
}

// Two builds of one bootloader, the second loaded over the first, serially
// and in parallel: each overlap is a run of bytes the second build changed,
// with the lines of both files that wrote them, as a model of every byte's
// writer line has it.
TEST(LoaderWrittenCorpus, TwoBootloaderBuildsOverlapByteForByte) {
    if (SharedDir().empty()) {
        GTEST_SKIP() << "../shared/corpus is not beside this checkout";
    }
    const std::string older = (SharedDir() / "corpus" / "stk500boot_v2_mega2560.hex").string();
    const std::string newer =
        (SharedDir() / "corpus" / "Mega2560-prod-firmware-2011-06-29.hex").string();
    const auto before = HexBytes(older);
    std::string expected;
    Overlap run{0, -1};
    std::int64_t changed = 0;
    const auto close = [&] {
        if (run.last >= run.first) {
            expected += HexDigits(static_cast<std::uint64_t>(run.first), 8) + "-" +
                        HexDigits(static_cast<std::uint64_t>(run.last), 8) + " lines " +
                        std::to_string(run.firstLine) + "-" + std::to_string(run.lastLine) +
                        " over " + std::to_string(run.earlierFirstLine) + "-" +
                        std::to_string(run.earlierLastLine) + "\n";
        }
    };
    // The newer file's bytes ascend: its changed bytes in address order are
    // those in file order.
    for (const auto& [address, byte] : HexBytes(newer)) {
        const auto old = before.find(address);
        if (old == before.end() || old->second.first == byte.first) {
            continue;
        }
        ++changed;
        if (run.last >= run.first && address == run.last + 1) {
            run.last = address;
            run.firstLine = std::min(run.firstLine, byte.second);
            run.lastLine = std::max(run.lastLine, byte.second);
            run.earlierFirstLine = std::min(run.earlierFirstLine, old->second.second);
            run.earlierLastLine = std::max(run.earlierLastLine, old->second.second);
            continue;
        }
        close();
        run =
            Overlap{address,           address, 0, byte.second, byte.second, 0, old->second.second,
                    old->second.second};
    }
    close();
    ASSERT_GT(changed, 100);

    const ParallelTextTuning saved = ParallelTextSettings();
    for (const bool parallel : {false, true}) {
        ParallelTextSettings() = saved;
        if (parallel) {
            ParallelTextSettings() = {0, 2048, 97, 1};
        }
        SharedState state;
        RecordingSink sink{&state};
        ASSERT_TRUE(state.NewImage(0, 0x7FFFF));
        for (const std::string& path : {older, newer}) {
            state.LoadFilePath = path;
            LoadObjectFile(state, sink, 0, 0x7FFFF,
                           std::filesystem::path(path).filename().string());
        }
        ASSERT_TRUE(sink.messages.empty() && !state.Failed());
        std::string got;
        for (const Overlap& o : state.Written.Overlaps()) {
            EXPECT_EQ(state.Written.Source(o.source).name, newer);
            EXPECT_EQ(state.Written.Source(o.earlier).name, older);
            got += HexDigits(static_cast<std::uint64_t>(o.first), 8) + "-" +
                   HexDigits(static_cast<std::uint64_t>(o.last), 8) + " lines " +
                   std::to_string(o.firstLine) + "-" + std::to_string(o.lastLine) + " over " +
                   std::to_string(o.earlierFirstLine) + "-" + std::to_string(o.earlierLastLine) +
                   "\n";
        }
        EXPECT_EQ(got, expected) << (parallel ? "parallel" : "serial");
    }
    ParallelTextSettings() = saved;
}

} // namespace
} // namespace quillon::test
