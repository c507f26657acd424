// Every digest of random ranges against Python's hashlib, from odd
// addresses and over lengths around the 64- and 128-byte blocks.
#include "peers/PeerTools.h"
#include "sums/Checksum.h"
#include "support/TempDir.h"
#include "support/TestImage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// argv[1]: the image's bytes from address 0; argv[2]: "NAME FIRST LAST" a line.
constexpr const char* kOracle = R"(
import sys, hashlib
names = {'SHA-1': 'sha1', 'SHA-224': 'sha224', 'SHA-256': 'sha256', 'SHA-384': 'sha384',
         'SHA-512': 'sha512', 'SHA3-256': 'sha3_256', 'MD5': 'md5'}
data = open(sys.argv[1], 'rb').read()
for line in open(sys.argv[2]):
    name, first, last = line.split()
    print(hashlib.new(names[name], data[int(first, 16):int(last, 16) + 1]).hexdigest().upper())
)";

// Hashes many ranges of one patterned image with the program's digests and with hashlib, and
// compares the hex text. All requests go through a single Python process as lines of a file, and
// its answers are matched to them by position alone, so both sides must keep the order of the
// list.
struct Request {
    ChecksumAlgorithm algorithm;
    std::int64_t first;
    std::int64_t last;
};

std::string Line(const Request& r) {
    std::ostringstream s;
    s << r.algorithm.name << std::hex << std::uppercase << ' ' << r.first << ' ' << r.last << '\n';
    return s.str();
}

TEST(DigestsVsHashlib, RandomRanges) {
    if (!OnPath("python3")) {
        GTEST_SKIP() << "no python3 on PATH";
    }
    BufferArea area = MakeImage(0, 0x3FFFF);
    FillPattern(area);
    std::mt19937_64 random(3030);
    std::vector<Request> requests;
    for (const ChecksumAlgorithm& a : DigestAlgorithms()) {
        // Padding takes one byte plus the length field. With 64-byte blocks 55 + 1 + 8 just fits
        // and 56 needs another block; with 128-byte blocks 111 + 1 + 16 fits and 112 does not.
        // SHA3-256 takes in 136 bytes at a time.
        for (const std::int64_t n : {1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 136, 137}) {
            requests.push_back({a, 0x1001, 0x1001 + n - 1});
        }
        for (int i = 0; i < 4; ++i) {
            // The start is at most 2FFFF and the length at most FFFF, so the last address, 3FFFD,
            // stays inside the image.
            const auto first = static_cast<std::int64_t>(random() % 0x30000);
            const auto n = static_cast<std::int64_t>(random() % 0xFFFF + 1);
            requests.push_back({a, first, first + n - 1});
        }
        requests.push_back({a, 0, area.Last});
    }
    TempDir dir;
    const std::string image = dir.write("image.bin", ImageBytes(area, 0, area.Last));
    std::string lines;
    for (const Request& r : requests) {
        lines += Line(r);
    }
    const std::string list = dir.write("requests.txt", lines);
    const ProcessResult r = RunProcess({"python3", "-c", kOracle, image, list});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream values(r.out);
    for (const Request& q : requests) {
        std::string expected;
        // Stops at the first missing answer, as each later one would be compared with the wrong
        // request.
        ASSERT_TRUE(values >> expected) << "no value for " << Line(q);
        const std::optional<ChecksumResult> ours =
            ComputeChecksumResult(area, q.first, q.last, q.algorithm, ByteOrder::BigEndian);
        ASSERT_TRUE(ours) << Line(q);
        EXPECT_EQ(ours->text, expected) << Line(q);
    }
}

} // namespace
} // namespace quillon::test
