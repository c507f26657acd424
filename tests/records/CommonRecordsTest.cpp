// The AVX2 decoders of whole common-shape lines against the general codecs:
// a line is taken exactly when the general path takes it without a word, and
// then with the same address, data and end, over good lines and every
// character of them changed, with the text ending where readable memory ends
// (one byte read too far faults). Then whole loads at the AVX2 level, where
// the readers take such lines themselves, against the SSE2 level, where they
// do not: the same image, messages, lines and written ranges.
#include "base/AddressText.h"
#include "load/LineReader.h"
#include "load/ObjectFileLoader.h"
#include "load/ParallelTextLoad.h"
#include "records/CommonRecordsAvx2.h"
#include "records/IntelHexCodec.h"
#include "records/SRecordCodec.h"
#include "support/LoaderFixture.h"
#include "support/PageEndText.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

#if defined(QUILLON_HAVE_AVX2_PATHS)

using DecodeFn = const char* (*)(const char*, const char*, std::uint32_t&, std::uint8_t*);

struct Shape {
    const char* name;
    int kind; // 0: Intel HEX; 1, 2, 3: S1, S2, S3
    int blocks;
    DecodeFn decode;
    int reach;
};

const Shape kShapes[] = {
    {"hex/16", 0, 1, common_records::DecodeHexLine<1>, common_records::kHexReach<1>},
    {"hex/32", 0, 2, common_records::DecodeHexLine<2>, common_records::kHexReach<2>},
    {"S1/16", 1, 1, common_records::DecodeSRecordLine<1, 1>, common_records::kSRecordReach<1>},
    {"S1/32", 1, 2, common_records::DecodeSRecordLine<1, 2>, common_records::kSRecordReach<2>},
    {"S2/16", 2, 1, common_records::DecodeSRecordLine<2, 1>, common_records::kSRecordReach<1>},
    {"S2/32", 2, 2, common_records::DecodeSRecordLine<2, 2>, common_records::kSRecordReach<2>},
    {"S3/16", 3, 1, common_records::DecodeSRecordLine<3, 1>, common_records::kSRecordReach<1>},
    {"S3/32", 3, 2, common_records::DecodeSRecordLine<3, 2>, common_records::kSRecordReach<2>},
};

bool SkipWithoutAvx2() {
    if (DetectedSimdLevel() != SimdLevel::Avx2) {
        std::printf("not run: the processor lacks AVX2\n");
        return true;
    }
    return false;
}

std::string RandomDigits(std::mt19937& random, std::size_t bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes; ++i) {
        s += HexDigits(random() % 256, 2);
    }
    return s;
}

// Upper-case letters made lower-case here and there, as some tools write.
void MixCase(std::mt19937& random, std::string& line) {
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] >= 'A' && line[i] <= 'F' && random() % 3 == 0) {
            line[i] = static_cast<char>(line[i] - 'A' + 'a');
        }
    }
}

std::string GoodLine(std::mt19937& random, const Shape& s) {
    const std::string data = RandomDigits(random, 16 * static_cast<std::size_t>(s.blocks));
    if (s.kind == 0) {
        return IntelHexLine(0, static_cast<unsigned>(random() % 0x10000), data);
    }
    const std::uint32_t span = s.kind == 3 ? 0xFFFFFFFF : (1U << (8 * (s.kind + 1))) - 1;
    return SRecordLine(s.kind, static_cast<std::uint32_t>(random()) & span, data);
}

// What the general path makes of the first line of text: whether it is a
// record of the shape that it takes without a word, and then its fields.
struct General {
    bool takes = false;
    std::uint32_t address = 0;
    std::uint8_t data[256] = {};
    std::size_t next = 0;
};

General GeneralPath(const Shape& s, std::string_view text) {
    General g;
    const char* p = text.data();
    const char* end = p + text.size();
    const char* hit = line_ends::FindPlain(p, end);
    if (hit == end || static_cast<int>(text.size()) < s.reach) {
        return g;
    }
    const std::string_view line(p, static_cast<std::size_t>(hit - p));
    g.next = line.size() + 1 + (hit[0] == '\r' && hit + 1 < end && hit[1] == '\n');
    const int count = 16 * s.blocks;
    if (s.kind == 0) {
        ihex::Fields f;
        // The general path does not look at the record mark; the decoder
        // takes only a colon.
        g.takes = !ihex::DecodeLine(line, f, g.data) && f.type == ihex::RecordType::Data &&
                  f.count == count && f.ChecksumHolds() && line[0] == ':';
        g.address = f.address;
    } else {
        srec::Fields f;
        int kind = 0;
        // A lower-case S is left to the general path.
        g.takes = !srec::DecodeLine(line, kind, f, g.data) && kind == s.kind &&
                  f.dataCount == count && f.ChecksumHolds() && line[0] == 'S';
        g.address = f.address;
    }
    return g;
}

// The line with its checksum made to hold for the bytes it has.
std::string WithChecksumHolding(const Shape& s, std::string line) {
    const std::size_t from = s.kind == 0 ? 1 : 2;
    unsigned sum = 0;
    for (std::size_t i = from; i + 2 < line.size(); i += 2) {
        sum += static_cast<unsigned>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    const unsigned checksum = s.kind == 0 ? (0x100 - (sum & 0xFF)) & 0xFF : 0xFF - (sum & 0xFF);
    return line.replace(line.size() - 2, 2, HexDigits(checksum, 2));
}

void ExpectAsGeneral(const Shape& s, PageEndText& page, const std::string& text) {
    const std::string_view placed = page.Place(text);
    std::uint32_t address = 0;
    alignas(16) std::uint8_t data[16 * common_records::kMaxBlocks];
    const char* next = s.decode(placed.data(), placed.data() + placed.size(), address, data);
    const bool took = next != nullptr;
    const General g = GeneralPath(s, placed);
    ASSERT_EQ(took, g.takes) << s.name << " [" << text << "]";
    if (took) {
        EXPECT_EQ(address, g.address) << s.name << " [" << text << "]";
        EXPECT_EQ(std::memcmp(data, g.data, 16 * static_cast<std::size_t>(s.blocks)), 0)
            << s.name << " [" << text << "]";
        EXPECT_EQ(static_cast<std::size_t>(next - placed.data()), g.next)
            << s.name << " [" << text << "]";
    }
}

TEST(CommonRecords, GoodLinesAreTakenWithTheirFieldsUpToTheEndOfReadableText) {
    if (SkipWithoutAvx2()) {
        return;
    }
    PageEndText page;
    std::mt19937 random(11);
    for (const Shape& s : kShapes) {
        for (int round = 0; round < 40; ++round) {
            std::string line = GoodLine(random, s);
            if (round % 2 == 1) {
                MixCase(random, line);
            }
            for (const char* end : {"\r\n", "\n", "\r"}) {
                // What follows: another record, then cut so that the text
                // ends at every length around what the decoder needs.
                const std::string full = line + end + GoodLine(random, s) + "\n";
                for (std::size_t n = line.size(); n <= full.size(); ++n) {
                    ExpectAsGeneral(s, page, full.substr(0, n));
                }
            }
        }
    }
}

TEST(CommonRecords, EveryChangedCharacterIsLeftToTheGeneralPath) {
    if (SkipWithoutAvx2()) {
        return;
    }
    // Not hex digits, line ends, marks, and digits that change a field or
    // the checksum (or, as a lower-case letter, nothing at all).
    constexpr char kOthers[] = {'/',  ':',    '@', 'G', '`', 'g', ' ', '\x80', '\xC1', '\xE6', '\n',
                                '\r', '\x1A', 'S', 's', '0', '1', '9', 'A',    'a',    'F',    'f'};
    PageEndText page;
    std::mt19937 random(12);
    for (const Shape& s : kShapes) {
        for (int round = 0; round < 3; ++round) {
            const std::string line = GoodLine(random, s);
            const std::string after =
                std::string(round == 0 ? "\r\n" : "\n") + GoodLine(random, s) + "\r\n";
            for (std::size_t at = 0; at < line.size() + 2; ++at) {
                for (const char c : kOthers) {
                    std::string t = line + after;
                    t[at] = c;
                    ExpectAsGeneral(s, page, t);
                }
            }
            // One character more or fewer at every place, and the count, type
            // or checksum one off.
            for (std::size_t at = 1; at < line.size(); ++at) {
                ExpectAsGeneral(s, page, line.substr(0, at) + "0" + line.substr(at) + after);
                ExpectAsGeneral(s, page, line.substr(0, at) + line.substr(at + 1) + after);
            }
            // Every value of each digit of the count, address, type and
            // checksum, with the checksum as written and made to hold again:
            // a record of another count or type must not pass for this one.
            const std::size_t head = s.kind == 0 ? 9 : 4 + 2 * static_cast<std::size_t>(s.kind + 1);
            for (std::size_t digit = 1; digit < line.size(); ++digit) {
                if (digit == head) {
                    digit = line.size() - 2;
                }
                for (unsigned value = 0; value < 16; ++value) {
                    std::string t = line;
                    t[digit] = HexDigits(value, 1)[0];
                    ExpectAsGeneral(s, page, t + after);
                    ExpectAsGeneral(s, page, WithChecksumHolding(s, t) + after);
                }
            }
        }
    }
}

// Loads at one level and reports all a load leaves: image, messages and
// ErrorFlag at each, the ErrorFlag after, written ranges and overlaps.
struct LevelGuard {
    ~LevelGuard() { LimitSimdLevel(SimdLevel::Avx2); }
};

std::string LoadAtLevel(SimdLevel level, const std::string& path, const std::string& name,
                        std::int64_t first, std::int64_t last, std::int64_t offset,
                        const std::string& before) {
    LimitSimdLevel(level);
    SharedState s;
    RecordingSink sink{&s};
    if (!CreateImage(s.Buffer, 0, 0x7FFFF)) {
        return "no image";
    }
    if (!before.empty()) {
        s.LoadFilePath = before;
        LoadObjectFile(s, sink, 0, 0x7FFFF, "before.hex");
        sink.messages.clear();
        sink.flagsAtShow.clear();
    }
    s.LoadFilePath = path;
    s.LoadOffset = offset;
    LoadObjectFile(s, sink, first, last, name);
    std::string out;
    for (std::size_t i = 0; i < sink.messages.size(); ++i) {
        out += DescribeMessage(sink.messages[i]) + " flag " + std::to_string(sink.flagsAtShow[i]) +
               "\n";
    }
    out += "flag " + std::to_string(s.ErrorFlag) + "\n";
    for (const WrittenRange& r : s.Written.Ranges()) {
        out += "range " + HexDigits(static_cast<std::uint64_t>(r.first), 8) + "-" +
               HexDigits(static_cast<std::uint64_t>(r.last), 8) + " lines " +
               std::to_string(r.firstLine) + "-" + std::to_string(r.lastLine) + "\n";
    }
    for (const Overlap& o : s.Written.Overlaps()) {
        out += "overlap " + HexDigits(static_cast<std::uint64_t>(o.first), 8) + "-" +
               HexDigits(static_cast<std::uint64_t>(o.last), 8) + " lines " +
               std::to_string(o.firstLine) + "-" + std::to_string(o.lastLine) + " over " +
               std::to_string(o.earlierFirstLine) + "-" + std::to_string(o.earlierLastLine) + "\n";
    }
    out += "overlaps " + std::to_string(s.Written.OverlapCount()) + "\n";
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::int64_t i = 0; i < s.Buffer.Size; ++i) {
        hash = (hash ^ s.Buffer.Bytes.data()[i]) * 1099511628211ULL;
    }
    return out + "image " + std::to_string(hash);
}

// Files made mostly of common-shape lines, in runs that follow on one
// another, with others among them (bases, other lengths, skipped types),
// every line end, jumps back over written bytes, records across the end of
// the image, and optionally one damaged line.
std::string CommonFile(std::mt19937& random, bool hex, int lines, int damaged) {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int kind = pick(1, 3);
    auto address = static_cast<unsigned>(pick(0, 0x7FF00));
    unsigned page = 0; // the Intel HEX base in force, in 64 KiB
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int roll = pick(0, 99);
        const std::size_t bytes = roll < 70   ? 16
                                  : roll < 90 ? 32
                                              : static_cast<std::size_t>(pick(0, 40));
        if (roll % 23 == 0) {
            address = static_cast<unsigned>(pick(0x7FF00, 0x7FFFF)); // to the image's end
        } else if (roll % 29 == 0) {
            address = static_cast<unsigned>(pick(0, 0x7FFFF)); // back over written bytes
        }
        std::string line;
        if (hex && (address >> 16 != page || roll % 31 == 0)) {
            // The base for the address, or now and then one beyond the image.
            page = roll % 31 == 0 && pick(0, 1) == 0 ? 8 : address >> 16;
            text += IntelHexLine(4, 0, HexDigits(page, 4)) + "\n";
        }
        if (hex && roll % 37 == 0) {
            line = IntelHexLine(1, 0, "");
        } else if (hex) {
            line = IntelHexLine(0, address & 0xFFFF, RandomDigits(random, bytes));
        } else if (roll % 31 == 0) {
            line = SRecordLine(1, 0, "48445221");
            line[1] = '0';
        } else {
            const int k = roll % 5 == 0 ? pick(1, 3) : kind;
            const std::uint32_t mask = k == 1 ? 0xFFFF : 0xFFFFFF;
            line = SRecordLine(k, address & mask, RandomDigits(random, bytes));
        }
        address += static_cast<unsigned>(bytes);
        if (pick(0, 3) == 0) {
            MixCase(random, line);
        }
        if (i == damaged) {
            const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(line.size()) + 1));
            constexpr char kBad[] = {'G', 'g', ':', '\r', '0', 'F', 's', '\x1A', ' '};
            if (at >= line.size()) {
                line += kBad[pick(0, 8)];
            } else {
                line[at] = kBad[pick(0, 8)];
            }
        }
        text += line;
        switch (pick(0, 2)) {
        case 0:
            text += "\r\n";
            break;
        case 1:
            text += "\n";
            break;
        default:
            text += "\r";
            break;
        }
    }
    return text;
}

TEST(CommonRecords, LoadsAsTheGeneralPath) {
    if (SkipWithoutAvx2()) {
        return;
    }
    const LevelGuard guard;
    const ParallelTextTuning saved = ParallelTextSettings();
    ParallelTextSettings().threshold = std::numeric_limits<std::int64_t>::max();
    TempDir dir;
    std::mt19937 random(13);
    std::string before;
    for (int i = 0; i < 120; ++i) {
        const bool hex = i % 2 == 0;
        // Some files longer than the line reader's buffer, so that lines of
        // the common shape lie across its refills.
        const int lines = i % 10 == 0 ? 40000 : 300;
        const int damaged = i % 3 == 0 ? -1 : static_cast<int>(random() % lines);
        const std::string name = "common" + std::to_string(i) + (hex ? ".hex" : ".s");
        const std::string path = dir.write(name, CommonFile(random, hex, lines, damaged));
        std::int64_t first = 0;
        std::int64_t last = 0x7FFFF;
        std::int64_t offset = 0;
        if (i % 4 == 1) {
            first = static_cast<std::int64_t>(random() % 0x40000); // cuts records
            last = first + static_cast<std::int64_t>(random() % 0x40000);
        } else if (i % 4 == 2) {
            offset = static_cast<std::int64_t>(random() % 0x100) - 0x80;
        }
        SCOPED_TRACE(name + " damaged line " + std::to_string(damaged + 1) + " window " +
                     std::to_string(first) + "-" + std::to_string(last) + " offset " +
                     std::to_string(offset));
        const std::string& under = i % 5 == 3 ? before : std::string();
        EXPECT_EQ(LoadAtLevel(SimdLevel::Avx2, path, name, first, last, offset, under),
                  LoadAtLevel(SimdLevel::Sse2, path, name, first, last, offset, under));
        if (hex && damaged < 0) {
            before = path;
        }
        if (HasFailure()) {
            break;
        }
    }
    ParallelTextSettings() = saved;
}

#else
TEST(CommonRecords, NotBuiltWithoutAvx2Paths) {
    GTEST_SKIP() << "this build has no AVX2 paths";
}
#endif

} // namespace
} // namespace quillon::test
