// Every exported file reads to exactly the bytes meant in each of the common
// readers: srec_cat, objcopy and (for HEX) Python's intelhex. Random images
// with scattered written ranges across 64 KiB and 1 MiB boundaries and up to
// the top of the address space; ROM sets and swaps against srec_cat's own
// -split and -byte-swap.
#include "base/AddressText.h"
#include "export/Exporter.h"
#include "peers/PeerTools.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace quillon::test {
namespace {

// Address to byte, as a reader placed them.
using Placed = std::map<std::int64_t, std::uint8_t>;

// Returns an empty string when both maps agree, so callers compare the result with "" and a
// failure prints the reason. The sizes are compared first because the loop below walks both maps
// in step and only checks for the end of expected.
std::string Describe(const Placed& expected, const Placed& got) {
    if (expected.size() != got.size()) {
        return std::to_string(got.size()) + " bytes read where " + std::to_string(expected.size()) +
               " were meant";
    }
    for (auto e = expected.begin(), g = got.begin(); e != expected.end(); ++e, ++g) {
        // Address and byte are compared as a pair, so a right byte at a wrong address is a
        // difference too.
        if (*e != *g) {
            return "first difference: " + AddressToHex(g->first) + "=" + HexDigits(g->second, 2) +
                   " where " + AddressToHex(e->first) + "=" + HexDigits(e->second, 2) +
                   " was meant";
        }
    }
    return {};
}

// srec_cat's hex dump of a whole file: "FFFFFFF0: 9B 3C ..", a blank slot
// for a hole. Warnings count as failures: the files must need none.
std::optional<Placed> ReadBySrecCat(const std::string& file, std::string_view format,
                                    std::string& error,
                                    const std::vector<std::string>& filters = {}) {
    // The filters follow the input file and its format, because srec_cat applies them to the input
    // they stand behind, in the order given.
    std::vector<std::string> argv = {"srec_cat", file, std::string(format)};
    argv.insert(argv.end(), filters.begin(), filters.end());
    argv.insert(argv.end(), {"-o", "-", "-hex-dump"});
    const ProcessResult r = RunProcess(argv);
    // It asks for an S0 record in every S-record file; the header is a
    // choice of its own here.
    std::string warnings;
    std::istringstream errLines(r.err);
    for (std::string l; std::getline(errLines, l);) {
        if (l.find("warning: no header record") == std::string::npos) {
            warnings += l + "\n";
        }
    }
    // Any warning left after the header one is dropped fails the read, even with exit status 0.
    // The error carries the whole of stderr, not just the remaining warnings.
    if (r.status != 0 || !warnings.empty()) {
        error = "srec_cat: " + r.err;
        return std::nullopt;
    }
    Placed placed;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::int64_t address = std::stoll(line.substr(0, colon), nullptr, 16);
        for (int i = 0; i < 16; ++i) {
            // The first byte's digits start two characters after the colon and each byte takes
            // three characters, so byte 5 stands at colon + 17.
            const std::size_t at = colon + 2 + 3 * static_cast<std::size_t>(i);
            // A row may end early, hence the length check before substr. A slot starting with a
            // blank is a hole and gets no entry in the map, and one starting with # is not taken
            // for a byte.
            if (at + 2 <= line.size() && line[at] != ' ' && line[at] != '#') {
                placed[address + i] =
                    static_cast<std::uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16));
            }
        }
    }
    return placed;
}

// objcopy converts to S3 records, whose absolute addresses leave nothing to
// interpret; the S3 lines are read here.
std::optional<Placed> ReadByObjcopy(const std::string& file, std::string_view bfdFormat,
                                    std::string& error) {
    TempDir dir;
    const std::string out = dir.file("objcopy.s");
    // Forcing S3 gives every data record a four-byte address, so the fixed columns used below hold
    // whatever the input's record type was.
    const ProcessResult r = RunProcess(
        {"objcopy", "-I", std::string(bfdFormat), "-O", "srec", "--srec-forceS3", file, out});
    if (r.status != 0) {
        error = "objcopy: " + r.err;
        return std::nullopt;
    }
    Placed placed;
    std::istringstream lines(ReadFileBytes(out));
    std::string line;
    while (std::getline(lines, line)) {
        // Only data records place bytes; the header and the end record are passed over.
        if (line.rfind("S3", 0) != 0) {
            continue;
        }
        // The count covers four address bytes, the data and one checksum byte, hence count - 5
        // data bytes below: a count of 15 (hex) is 21, which leaves 16. The data digits start at
        // column 12, after two characters of type, two of count and eight of address.
        const int count = std::stoi(line.substr(2, 2), nullptr, 16);
        const std::int64_t address = std::stoll(line.substr(4, 8), nullptr, 16);
        for (int i = 0; i < count - 5; ++i) {
            placed[address + i] = static_cast<std::uint8_t>(
                std::stoi(line.substr(12 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16));
        }
    }
    return placed;
}

// Lets intelhex parse the file and print one line for each contiguous segment, its start address
// and its bytes as hex digits, then rebuilds the map from those lines. Holes between segments stay
// absent from the map.
std::optional<Placed> ReadByIntelHex(const std::string& file, std::string& error) {
    // segments() gives an end one past the last byte, while tobinstr takes an inclusive end, hence
    // e - 1 in the script.
    static const std::string kCode = R"(
import sys
from intelhex import IntelHex
ih = IntelHex(sys.argv[1])
for s, e in ih.segments():
    print('%X %s' % (s, ih.tobinstr(start=s, end=e - 1).hex()))
)";
    const ProcessResult r = RunIntelHexPython(kCode, {file});
    if (r.status != 0) {
        error = "intelhex: " + r.err;
        return std::nullopt;
    }
    Placed placed;
    std::istringstream lines(r.out);
    std::string address;
    std::string bytes;
    while (lines >> address >> bytes) {
        const std::int64_t a = std::stoll(address, nullptr, 16);
        // Two digits make one byte, so digit i belongs to address a + i / 2; digits 6 and 7 are
        // the byte at a + 3.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            placed[a + static_cast<std::int64_t>(i / 2)] =
                static_cast<std::uint8_t>(std::stoi(bytes.substr(i, 2), nullptr, 16));
        }
    }
    return placed;
}

// An image whose boundaries the written ranges cross.
struct Shape {
    const char* name;
    std::int64_t first;
    std::int64_t last;
};

// The first shape must stay the one that lies wholly below 1 MiB: the BelowOneMiB suite picks it
// by index for formats that cannot address more.
const Shape kShapes[] = {
    {"segment_blocks", 0x8F000, 0xA0FFF},      // 64 KiB boundaries below 1 MiB
    {"across_1mib", 0xFF000, 0x110FFF},        // 1 MiB and the block after it
    {"top_of_memory", 0xFFFEF000, 0xFFFFFFFF}, // a boundary and the last address
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

// Random bytes everywhere; written: random ranges, one across each 64 KiB
// boundary, and the image's last byte.
SharedState RandomImage(const Shape& shape, unsigned seed) {
    SharedState state;
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and this function
    // returns a state.
    EXPECT_TRUE(state.NewImage(shape.first, shape.last));
    std::mt19937_64 random(seed);
    for (std::int64_t i = 0; i < state.Buffer.Size; ++i) {
        state.Buffer.Bytes[i] = static_cast<std::uint8_t>(random());
    }
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    // Three to ten ranges of 1 to 1801 (hex) bytes, cut at the image's last address. They may
    // overlap one another or the ranges marked below.
    for (int n = static_cast<int>(between(3, 10)); n > 0; --n) {
        const std::int64_t at = between(shape.first, shape.last);
        state.Written.MarkWritten(at, std::min(shape.last, at + between(0, 0x1800)), "random");
    }
    // Setting the low 16 bits and adding one gives the next 64 KiB boundary above first: 8F000
    // leads to 90000, and the step then reaches A0000. In the top image the step after FFFF0000
    // gives 100000000, which 64 bits hold, so the loop ends instead of wrapping.
    for (std::int64_t b = (shape.first | 0xFFFF) + 1; b <= shape.last; b += 0x10000) {
        // At least one byte is marked on each side of the boundary, so a written range really
        // crosses it.
        state.Written.MarkWritten(b - between(1, 0x40), b + between(0, 0x40), "boundary");
    }
    // The mark always includes the last address, so a written-only export whose range keeps the
    // image's end has a byte there to write.
    state.Written.MarkWritten(shape.last - between(0, 0x20), shape.last, "top");
    return state;
}

// The bytes a reader must find: the range (or its written bytes) at the
// file's addresses.
Placed Meant(const SharedState& state, const ExportOptions& o) {
    Placed meant;
    // Without a target address the bytes stay where they are. With to = 1000 and first = 8F000,
    // the byte at 8F010 is expected at 1010.
    const std::int64_t base = o.to.value_or(o.first);
    for (std::int64_t a = o.first; a <= o.last; ++a) {
        // Unwritten bytes are left out of the map rather than expected as some fill value, so an
        // exporter that fills a gap is caught by the differing sizes.
        if (!o.writtenOnly || state.Written.IsWritten(a)) {
            meant[base + (a - o.first)] = *state.Buffer.At(a);
        }
    }
    return meant;
}

// One way of exporting: the format and a function that changes the default options. It is a plain
// function pointer, so the lambdas in the tables cannot capture anything.
struct Choice {
    const char* name;
    ObjectFormat format;
    void (*set)(ExportOptions&);
};

const Choice kChoices[] = {
    {"hex_linear", ObjectFormat::IntelHex, [](ExportOptions&) {}},
    {"hex_linear_written_only", ObjectFormat::IntelHex,
     [](ExportOptions& o) { o.writtenOnly = true; }},
    {
        "hex_relocated_start_length_3",
        ObjectFormat::IntelHex,
        [](ExportOptions& o) {
            // The images are more than 10000 (hex) bytes long, so from here the data runs past
            // 01000000 and the upper half of the address changes from 00FF to 0100. The odd start
            // also keeps records off round addresses.
            o.to = 0x00FFF123;
            o.start = 0x00FFF123;
            o.recordLength = 3;
            o.writtenOnly = true;
        },
    },
    {"s_auto", ObjectFormat::SRecord, [](ExportOptions&) {}},
    {
        "s_auto_written_only_header_count",
        ObjectFormat::SRecord,
        [](ExportOptions& o) {
            o.writtenOnly = true;
            o.header = "boot+app";
            o.count = true;
        },
    },
    {
        "s3_length_FA_relocated_start",
        ObjectFormat::SRecord,
        [](ExportOptions& o) {
            o.sRecordType = SRecordType::S3;
            // The longest S3 record: 4 address bytes, 250 data bytes and 1 checksum byte make a
            // count of 255, the most its two hex digits hold.
            o.recordLength = 0xFA;
            o.to = 0x1000;
            // This start address lies outside the relocated data. A reader must not turn it into a
            // data byte, or the maps would differ.
            o.start = 0x08000000;
            o.writtenOnly = true;
        },
    },
};

// Segment addressing and S2 hold addresses below 00100000 only.
const Choice kChoicesBelowOneMiB[] = {
    {"hex_segment", ObjectFormat::IntelHex,
     [](ExportOptions& o) { o.hexAddressing = HexAddressing::Segment; }},
    {
        "hex_segment_written_only_start_FF_lf",
        ObjectFormat::IntelHex,
        [](ExportOptions& o) {
            o.hexAddressing = HexAddressing::Segment;
            o.writtenOnly = true;
            o.start = 0x9ABCD;
            // The length field of a HEX record is one byte, so FF is the longest record it can
            // state.
            o.recordLength = 0xFF;
            o.lineEnd = LineEnd::Lf;
        },
    },
    {
        "s2_length_FB_lf",
        ObjectFormat::SRecord,
        [](ExportOptions& o) {
            o.sRecordType = SRecordType::S2;
            // An S2 address is one byte shorter than an S3 address, so one more data byte fits: 3
            // + 251 + 1 = 255.
            o.recordLength = 0xFB;
            o.lineEnd = LineEnd::Lf;
        },
    },
};

void PrintTo(const Choice& c, std::ostream* os) {
    *os << c.name;
}

using Row = std::tuple<Choice, Shape, unsigned>;

// GoogleTest needs names that are unique and made of letters, digits and underscores, so the names
// in the tables must keep to those. A result is hex_linear_segment_blocks_seed1.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
           "_seed" + std::to_string(std::get<2>(info.param));
}

class ExportReadByPeers : public ::testing::TestWithParam<Row> {};

// Exports one random image and reads the file back through each peer, comparing every reading with
// the map from Meant. The peers are checked against that map and not against one another, so a
// failure names the reader that differs.
TEST_P(ExportReadByPeers, EveryReaderFindsExactlyTheBytesMeant) {
    QUILLON_REQUIRE_SRECORD();
    if (!OnPath("objcopy")) {
        GTEST_SKIP() << "objcopy (package binutils) is not on PATH";
    }
    const auto& [choice, shape, seed] = GetParam();
    const bool hex = choice.format == ObjectFormat::IntelHex;
    // intelhex reads only HEX files, so the S-record rows do not ask for it.
    if (hex) {
        QUILLON_REQUIRE_INTELHEX();
    }
    const SharedState state = RandomImage(shape, seed);
    ExportOptions o;
    o.format = choice.format;
    std::mt19937 random(seed);
    // Odd seeds keep the image's ends, so that the top address is exported.
    o.first = shape.first + (seed % 2 == 1 ? 0 : static_cast<std::int64_t>(random() % 0x100));
    // Even seeds cut up to FF (hex) bytes off each end, so the export usually starts and stops at
    // addresses that are not round.
    o.last = shape.last - (seed % 2 == 1 ? 0 : static_cast<std::int64_t>(random() % 0x100));
    // Applied after the range is set, so a choice adds to the options on top of first and last.
    choice.set(o);
    SCOPED_TRACE(AddressToHex(o.first) + "-" + AddressToHex(o.last));

    TempDir dir;
    const std::string path = dir.file(hex ? "out.hex" : "out.s");
    // Planning settles whether the options can be exported at all and reports that in plan.error;
    // the file is written only from a plan without an error.
    const ExportPlan plan = PlanExport(state, o, path);
    ASSERT_EQ(plan.error, "");
    RecordingSink sink;
    const ExportResult result = WriteExport(state, plan, sink);
    ASSERT_FALSE(result.failed) << result.error;

    const Placed meant = Meant(state, o);
    std::string error;
    const auto bySrecCat = ReadBySrecCat(path, hex ? kSrecIntel : kSrecMotorola, error);
    ASSERT_TRUE(bySrecCat) << error;
    EXPECT_EQ(Describe(meant, *bySrecCat), "") << "srec_cat";
    // objcopy has its own names for the two formats, ihex and srec, unlike the option strings
    // srec_cat takes.
    const auto byObjcopy = ReadByObjcopy(path, hex ? "ihex" : "srec", error);
    ASSERT_TRUE(byObjcopy) << error;
    EXPECT_EQ(Describe(meant, *byObjcopy), "") << "objcopy";
    if (hex) {
        const auto byIntelHex = ReadByIntelHex(path, error);
        ASSERT_TRUE(byIntelHex) << error;
        EXPECT_EQ(Describe(meant, *byIntelHex), "") << "intelhex";
    }
}

INSTANTIATE_TEST_SUITE_P(Random, ExportReadByPeers,
                         ::testing::Combine(::testing::ValuesIn(kChoices),
                                            ::testing::ValuesIn(kShapes),
                                            ::testing::Values(1U, 2U)),
                         RowName);
// Only the first shape is used here, since it ends at A0FFF, and no choice in this table relocates
// the data.
INSTANTIATE_TEST_SUITE_P(BelowOneMiB, ExportReadByPeers,
                         ::testing::Combine(::testing::ValuesIn(kChoicesBelowOneMiB),
                                            ::testing::Values(kShapes[0]),
                                            ::testing::Values(1U, 2U)),
                         RowName);

// lanes is the number of files the bytes are dealt to, width how many consecutive bytes go to a
// lane at a time, and swap the size of the groups whose bytes are reversed, 1 meaning no swap.
// With 2 lanes of width 2, bytes 0-1 go to lane 0, 2-3 to lane 1 and 4-5 to lane 0 again.
struct RomSet {
    const char* name;
    int lanes;
    int width;
    int swap;
};

const RomSet kRomSets[] = {
    {"2_lanes", 2, 1, 1},
    {"4_lanes", 4, 1, 1},
    {"8_lanes", 8, 1, 1},
    {"2_lanes_of_2", 2, 2, 1},
    {"4_lanes_of_2", 4, 2, 1},
    {"2_lanes_of_4", 2, 4, 1},
    {"swap_2", 1, 1, 2},
    {"swap_4", 1, 1, 4},
    {"swap_8", 1, 1, 8},
    {"swap_2_then_2_lanes", 2, 1, 2},
    {"swap_4_then_4_lanes", 4, 1, 4},
    {"swap_8_then_2_lanes_of_2", 2, 2, 8},
};

void PrintTo(const RomSet& r, std::ostream* os) {
    *os << r.name;
}

using RomRow = std::tuple<RomSet, Shape, unsigned>;

std::string RomRowName(const ::testing::TestParamInfo<RomRow>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
           "_seed" + std::to_string(std::get<2>(info.param));
}

class RomSetsLikeSrecCat : public ::testing::TestWithParam<RomRow> {};

// Our lanes hold what srec_cat's -byte-swap and -split make of the plain
// export, byte for byte and address for address; odd seeds export only
// the written bytes.
TEST_P(RomSetsLikeSrecCat, EachLaneHoldsWhatSrecCatSplitsOff) {
    QUILLON_REQUIRE_SRECORD();
    const auto& [set, shape, seed] = GetParam();
    const SharedState state = RandomImage(shape, seed);
    // The range must hold whole swap groups and whole rounds of lanes. All sizes in the table are
    // powers of two, so the larger one is a multiple of the smaller: swap 8 with 2 lanes of 2
    // gives max(8, 4) = 8. A size that is no power of two would need the least common multiple
    // here.
    const std::int64_t unit = std::max(set.swap, set.lanes * set.width);
    ExportOptions o;
    // Rounds up to a multiple of the unit: 8F000 + 11 = 8F011 becomes 8F018 for a unit of 8. The
    // start thus differs from the image's first address yet stays aligned.
    o.first = (shape.first + 0x11 + unit - 1) / unit * unit;
    // srec_cat's -split puts the last byte of the address space at FFFFFFFF
    // instead of in its lane: the ROM sets stop one group short of it.
    o.last = (shape.last + 1) / unit * unit - 1 - (shape.last == 0xFFFFFFFF ? unit : 0);
    o.writtenOnly = seed % 2 == 1;
    TempDir dir;
    RecordingSink sink;
    const std::string plain = dir.file("plain.hex");
    // The plain file has to be written before the lane and swap options are set on the same o. It
    // is the input from which srec_cat makes the expected lanes.
    ASSERT_FALSE(WriteExport(state, PlanExport(state, o, plain), sink).failed);

    o.lanes = set.lanes;
    o.laneWidth = set.width;
    o.swap = set.swap;
    const ExportPlan plan = PlanExport(state, o, dir.file("rom.hex"));
    ASSERT_EQ(plan.error, "");
    const ExportResult result = WriteExport(state, plan, sink);
    ASSERT_FALSE(result.failed) << result.error;
    // One file for each lane; the rows that only swap have one lane and so one file.
    ASSERT_EQ(result.files.size(), static_cast<std::size_t>(set.lanes));

    for (int k = 0; k < set.lanes; ++k) {
        std::vector<std::string> filters;
        // The swap filter must come before the split, as srec_cat works through filters in order.
        // With swap 2 and 2 lanes, the swap first moves byte 1 to address 0, so lane 0 receives
        // the original bytes 1, 3, 5 and so on.
        if (set.swap > 1) {
            filters.insert(filters.end(), {"-byte-swap", std::to_string(set.swap)});
        }
        if (set.lanes > 1) {
            // The three numbers are the size of a round, the lane's offset in it and the lane's
            // width: lane 3 of 4 lanes of 2 gives -split 8 6 2. srec_cat also closes up the
            // addresses, so the comparison covers where our lanes put their bytes.
            filters.insert(filters.end(),
                           {"-split", std::to_string(set.lanes * set.width),
                            std::to_string(k * set.width), std::to_string(set.width)});
        }
        std::string error;
        const auto theirs = ReadBySrecCat(plain, kSrecIntel, error, filters);
        ASSERT_TRUE(theirs) << error;
        // Our file is read without filters, through the same reader as theirs. The files are taken
        // in lane order, so entry k must be lane k.
        const auto ours =
            ReadBySrecCat(result.files[static_cast<std::size_t>(k)].path, kSrecIntel, error);
        ASSERT_TRUE(ours) << error;
        EXPECT_EQ(Describe(*theirs, *ours), "") << "lane " << k;
    }
}

// Twelve sets, three shapes and two seeds make 72 tests, so each set runs both with the full range
// and with the written bytes only.
INSTANTIATE_TEST_SUITE_P(Random, RomSetsLikeSrecCat,
                         ::testing::Combine(::testing::ValuesIn(kRomSets),
                                            ::testing::ValuesIn(kShapes),
                                            ::testing::Values(1U, 2U)),
                         RomRowName);

} // namespace
} // namespace quillon::test
