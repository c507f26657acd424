// Checksums of random ranges against Python's crccheck (each name through
// crccheck's own class of that name, so a wrong parameter in our table
// shows) and zlib's adler32. CRC-32/STM32 is CRC-32/MPEG-2 there over the
// range with every 4-byte word reversed.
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

// argv[1]: the image's bytes from address 0; argv[2]: one request a line,
// "NAME FIRST LAST" or "CUSTOM WIDTH POLY INIT REFIN REFOUT XOROUT FIRST LAST".
constexpr const char* kOracle = R"(
import sys, zlib
from crccheck import crc as C
data = open(sys.argv[1], 'rb').read()
def named(name):
    width, rest = name[len('CRC-'):].split('/')
    return getattr(C, 'Crc' + width + ''.join(p.capitalize() for p in rest.split('-')))
for line in open(sys.argv[2]):
    f = line.split()
    b = data[int(f[-2], 16):int(f[-1], 16) + 1]
    if f[0] == 'CUSTOM':
        v = C.Crc(int(f[1]), int(f[2], 16), int(f[3], 16), f[4] == '1', f[5] == '1',
                  int(f[6], 16)).process(b).final()
    elif f[0] == 'ADLER-32':
        v = zlib.adler32(b)
    elif f[0] == 'CRC-32/STM32':
        v = C.Crc32Mpeg2.calc(b''.join(b[i:i + 4][::-1] for i in range(0, len(b), 4)))
    else:
        v = named(f[0]).calc(b)
    print('%X' % v)
)";

struct Request {
    ChecksumAlgorithm algorithm;
    std::int64_t first;
    std::int64_t last;
};

std::string Hex(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex << std::uppercase << v;
    return s.str();
}

std::string Line(const Request& r) {
    std::ostringstream s;
    if (r.algorithm.name == kCustomChecksumName) {
        const CrcModel& m = r.algorithm.crc;
        s << "CUSTOM " << m.width << ' ' << Hex(m.poly) << ' ' << Hex(m.init) << ' ' << m.refin
          << ' ' << m.refout << ' ' << Hex(m.xorout);
    } else {
        s << r.algorithm.name;
    }
    s << ' ' << Hex(static_cast<std::uint64_t>(r.first)) << ' '
      << Hex(static_cast<std::uint64_t>(r.last)) << '\n';
    return s.str();
}

TEST(ChecksumsVsCrccheck, RandomRanges) {
    QUILLON_REQUIRE_CRCCHECK();
    BufferArea area = MakeImage(0, 0xFFFF);
    FillPattern(area);
    std::mt19937_64 random(1414);
    std::vector<Request> requests;
    auto ranges = [&](const ChecksumAlgorithm& a, bool words) {
        const std::int64_t unit = words ? 4 : 1;
        // Lengths around the 16-byte blocks and the 64 bytes the folding
        // starts at, from an odd address; then a few long random ranges.
        for (std::int64_t n = unit; n <= 80; n += unit) {
            requests.push_back({a, 0x1001, 0x1001 + n - 1});
        }
        for (int i = 0; i < 4; ++i) {
            const auto first = static_cast<std::int64_t>(random() % 0xE000);
            const auto n = static_cast<std::int64_t>(random() % 0x1000 + 1) * unit;
            requests.push_back({a, first, first + n - 1});
        }
    };
    for (const ChecksumAlgorithm& a : ChecksumAlgorithms()) {
        const bool sum = a.kind == ChecksumKind::Sum8_8 || a.kind == ChecksumKind::Sum8_16 ||
                         a.kind == ChecksumKind::Sum16_16;
        if (!sum) {
            ranges(a, a.kind == ChecksumKind::Crc32Stm32);
        }
    }
    for (int width : {1, 4, 7, 12, 17, 24, 31, 40, 53, 63, 64}) {
        const std::uint64_t mask = WidthMask(width);
        const CrcModel m{
            width,          random() & mask, random() & mask, random() % 2 == 0, random() % 2 == 0,
            random() & mask};
        for (int i = 0; i < 3; ++i) {
            const auto first = static_cast<std::int64_t>(random() % 0xE000);
            requests.push_back(
                {CustomChecksum(m), first, first + static_cast<std::int64_t>(random() % 700)});
        }
    }

    TempDir dir;
    const std::string image = dir.write("image.bin", ImageBytes(area, 0, area.Last));
    std::string lines;
    for (const Request& r : requests) {
        lines += Line(r);
    }
    const std::string list = dir.write("requests.txt", lines);
    const ProcessResult r = RunProcess({CrcCheckPython(), "-c", kOracle, image, list});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')),
              requests.size());
    std::istringstream values(r.out);
    for (const Request& q : requests) {
        std::string expected;
        ASSERT_TRUE(values >> expected) << "no value for " << Line(q);
        EXPECT_EQ(Hex(ComputeChecksum(area, q.first, q.last, q.algorithm)), expected) << Line(q);
    }
}

} // namespace
} // namespace quillon::test
