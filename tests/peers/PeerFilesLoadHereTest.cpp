// Files that srec_cat and Python's intelhex write load here identically over
// the window: the image holds, byte for byte, what srec_cat's own binary
// output of the same window holds, and nothing outside the window changes.
// The files have LF or CR LF line ends, S0 headers, S5 and S6 counts, start
// address records, holes, and data across 64 KiB boundaries.
#include "base/AddressText.h"
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "peers/PeerTools.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace quillon::test {
namespace {

struct Chunk {
    std::string path; // random bytes
    std::int64_t address = 0;
    std::int64_t size = 0;
};

// Random chunks with gaps between them, from base on, in ascending order.
std::vector<Chunk> RandomChunks(const TempDir& dir, std::mt19937& random, std::int64_t base,
                                int count, std::int64_t maxSize) {
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    std::vector<Chunk> chunks;
    std::int64_t address = base + between(0, 0xFFFF);
    for (int i = 0; i < count; ++i) {
        Chunk c;
        c.address = address;
        c.size = between(1, maxSize);
        std::string bytes(static_cast<std::size_t>(c.size), '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        c.path = dir.write("chunk" + std::to_string(i) + ".bin", bytes);
        chunks.push_back(c);
        address += c.size + between(1, 0x3000);
    }
    return chunks;
}

// How one peer writes a file of the chunks; false (error says why) on failure.
using Maker = std::function<bool(const std::vector<Chunk>&, const std::string& out,
                                 std::mt19937& random, std::string& error)>;

struct PeerFileCase {
    const char* name;
    const char* fileName; // its extension picks the loader's format, or the content does
    std::string_view srecFormat;
    std::int64_t base; // where the data starts
    int chunks;
    std::int64_t maxChunk; // bytes
    bool needsIntelHex;
    Maker make;
    std::vector<std::string> records; // line starts the file must have, so the case is what it says
};

void PrintTo(const PeerFileCase& c, std::ostream* os) {
    *os << c.name;
}

bool Ran(const ProcessResult& r, const char* tool, std::string& error) {
    if (r.status != 0) {
        error = std::string(tool) + " failed: " + r.err;
    }
    return r.status == 0;
}

// srec_cat with the chunks as binary inputs, then the output options.
Maker SrecCat(const std::vector<std::string>& outputOptions, bool randomBlockSize = true,
              std::int64_t maxBlockSize = 255) {
    return [=](const std::vector<Chunk>& chunks, const std::string& out, std::mt19937& random,
               std::string& error) {
        std::vector<std::string> argv = {"srec_cat"};
        for (const Chunk& c : chunks) {
            argv.insert(argv.end(), {c.path, "-binary", "-offset", SrecNumber(c.address)});
        }
        argv.insert(argv.end(), {"-o", out});
        argv.insert(argv.end(), outputOptions.begin(), outputOptions.end());
        if (randomBlockSize) {
            const auto size = std::uniform_int_distribution<std::int64_t>(1, maxBlockSize)(random);
            argv.insert(argv.end(), {"-obs", std::to_string(size)});
        }
        return Ran(RunProcess(argv), "srec_cat", error);
    };
}

// intelhex's own writer; start: "linear" (an 05 record), "segment" (03) or "none".
Maker IntelHexWriter(const char* eolStyle, const char* start) {
    static const std::string kCode = R"(
import sys
from intelhex import IntelHex
out, eol, count, start = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
ih = IntelHex()
for chunk in sys.argv[5:]:
    path, address = chunk.split('@')
    with open(path, 'rb') as f:
        ih.frombytes(f.read(), offset=int(address, 16))
if start == 'linear':
    ih.start_addr = {'EIP': 0x12345678}
elif start == 'segment':
    ih.start_addr = {'CS': 0x1234, 'IP': 0x5678}
ih.write_hex_file(out, eolstyle=eol, byte_count=count)
)";
    return [=](const std::vector<Chunk>& chunks, const std::string& out, std::mt19937& random,
               std::string& error) {
        const auto count = std::uniform_int_distribution<int>(1, 255)(random);
        std::vector<std::string> args = {out, eolStyle, std::to_string(count), start};
        for (const Chunk& c : chunks) {
            args.push_back(c.path + "@" + HexDigits(static_cast<std::uint64_t>(c.address), 8));
        }
        return Ran(RunIntelHexPython(kCode, args), "intelhex", error);
    };
}

const PeerFileCase kCases[] = {
    {"srec_cat_intel_lf",
     "out.hex",
     kSrecIntel,
     0x30000,
     3,
     0x9000,
     false,
     SrecCat({"-intel"}),
     {":02000004"}},
    {"srec_cat_intel_crlf",
     "out.hex",
     kSrecIntel,
     0xF0000,
     3,
     0x9000,
     false,
     SrecCat({"-intel", "-crlf"}),
     {":02000004"}},
    {"srec_cat_s1_with_s0_and_s5",
     "out.s19",
     kSrecMotorola,
     0,
     2,
     0x3000,
     false,
     SrecCat({"-motorola", "-address-length=2"}, true, 252),
     {"S0", "S1", "S5"}},
    {"srec_cat_s2_crlf",
     "out.s28",
     kSrecMotorola,
     0x70000,
     3,
     0x9000,
     false,
     SrecCat({"-motorola", "-address-length=3", "-crlf"}, true, 251),
     {"S0", "S2", "S5"}},
    {"srec_cat_s3_with_s7",
     "out.s37",
     kSrecMotorola,
     0x8000F000,
     3,
     0x9000,
     false,
     SrecCat({"-motorola", "-address-length=4", "-execution-start-address", "0x80001234"}, true,
             250),
     {"S3", "S7"}},
    // One data byte per record: more than 65535 records, counted by an S6.
    {"srec_cat_s6_count_and_s8",
     "out.mot",
     kSrecMotorola,
     0x10000,
     4,
     0xC000,
     false,
     SrecCat({"-motorola", "-address-length=3", "-obs", "1", "-execution-start-address", "0x12345"},
             false),
     {"S6", "S8"}},
    {"intelhex_lf_with_05",
     "out.hex",
     kSrecIntel,
     0x2000000,
     3,
     0x9000,
     true,
     IntelHexWriter("native", "linear"),
     {":02000004", ":04000005"}},
    {"intelhex_crlf_with_03",
     "out.ihx",
     kSrecIntel,
     0x8000,
     3,
     0x9000,
     true,
     IntelHexWriter("CRLF", "segment"),
     {":04000003"}},
};

using Row = std::tuple<PeerFileCase, unsigned>;

class PeerFilesLoadHere : public ::testing::TestWithParam<Row> {};

TEST_P(PeerFilesLoadHere, AsSrecCatReadsThemOverTheWindow) {
    QUILLON_REQUIRE_SRECORD();
    const auto& [c, seed] = GetParam();
    if (c.needsIntelHex) {
        QUILLON_REQUIRE_INTELHEX();
    }
    TempDir dir;
    std::mt19937 random(seed);
    const std::vector<Chunk> chunks = RandomChunks(dir, random, c.base, c.chunks, c.maxChunk);
    const std::string path = dir.file(c.fileName);
    std::string error;
    ASSERT_TRUE(c.make(chunks, path, random, error)) << error;
    const std::string text = "\n" + ReadFileBytes(path);
    for (const std::string& record : c.records) {
        EXPECT_NE(text.find("\n" + record), std::string::npos) << "no " << record << " record";
    }

    // The image has room around the data; the window cuts into the first
    // and the last chunk, or reaches beyond them.
    const std::int64_t dataFirst = chunks.front().address;
    const std::int64_t dataLast = chunks.back().address + chunks.back().size - 1;
    const std::int64_t imageFirst = std::max<std::int64_t>(0, dataFirst - 0x100);
    const std::int64_t imageLast = dataLast + 0x100;
    const auto between = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
    };
    const std::int64_t windowFirst = between(imageFirst, dataFirst + (chunks.front().size - 1) / 2);
    const std::int64_t windowLast = between(dataLast - (chunks.back().size - 1) / 2, imageLast);
    SCOPED_TRACE("window " + AddressToHex(windowFirst) + "-" + AddressToHex(windowLast));

    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, imageFirst, imageLast));
    state.LoadFilePath = path;
    RecordingSink sink;
    LoadObjectFile(state, sink, windowFirst, windowLast, c.fileName);
    ASSERT_TRUE(sink.empty()) << DescribeMessage(sink.messages.front());

    const auto expected = SrecCatWindow(path, c.srecFormat, windowFirst, windowLast, error);
    ASSERT_TRUE(expected) << error;
    const std::string loaded = ImageBytes(state.Buffer, windowFirst, windowLast);
    EXPECT_TRUE(loaded == *expected) << FirstDifference(loaded, *expected, windowFirst);
    const auto blank = [](const std::string& s) { return s.find_first_not_of('\xFF') == s.npos; };
    EXPECT_TRUE(blank(ImageBytes(state.Buffer, imageFirst, windowFirst - 1)));
    EXPECT_TRUE(blank(ImageBytes(state.Buffer, windowLast + 1, imageLast)));
}

std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return std::string(std::get<0>(row.param).name) + "_seed" +
           std::to_string(std::get<1>(row.param));
}

INSTANTIATE_TEST_SUITE_P(Random, PeerFilesLoadHere,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(1U, 2U)),
                         RowName);

} // namespace
} // namespace quillon::test
