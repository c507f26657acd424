#include "sums/Crc.h"

#include "sums/Adler32.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

// The CRC exactly as the catalogue's model defines it, one bit at a time:
// the oracle for the tables, which in turn check the folding.
std::uint64_t BitwiseCrc(const CrcModel& m, const std::uint8_t* p, std::size_t n) {
    const std::uint64_t top = std::uint64_t{1} << (m.width - 1);
    std::uint64_t reg = m.init;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = p[i];
        for (int bit = 0; bit < 8; ++bit) {
            const int k = m.refin ? bit : 7 - bit;
            const bool in = ((byte >> k) & 1) != 0;
            const bool out = (reg & top) != 0;
            reg = (reg << 1) & WidthMask(m.width);
            if (in != out) {
                reg ^= m.poly;
            }
        }
    }
    if (m.refout) {
        reg = ReflectBits(reg, m.width);
    }
    return (reg ^ m.xorout) & WidthMask(m.width);
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Models beyond the catalogue's names: odd widths, both orientations,
// init and xorout that are not symmetric, refin and refout that differ.
std::vector<CrcModel> TestModels() {
    std::vector<CrcModel> models;
    for (const ChecksumAlgorithm& a : ChecksumAlgorithms()) {
        if (a.kind == ChecksumKind::Crc) {
            models.push_back(a.crc);
        }
    }
    std::mt19937_64 random(14);
    for (int width : {1, 3, 5, 7, 12, 15, 24, 31, 33, 40, 57, 63, 64}) {
        for (int orientation = 0; orientation < 4; ++orientation) {
            const std::uint64_t mask = WidthMask(width);
            models.push_back(CrcModel{width, (random() & mask) | 1, random() & mask,
                                      (orientation & 1) != 0, (orientation & 2) != 0,
                                      random() & mask});
        }
    }
    return models;
}

std::string Describe(const CrcModel& m) {
    return "width " + std::to_string(m.width) + " poly " + std::to_string(m.poly) + " refin " +
           std::to_string(m.refin) + " refout " + std::to_string(m.refout);
}

TEST(Crc, TablesFollowTheModel) {
    const std::vector<std::uint8_t> data = RandomBytes(300, 1);
    for (const CrcModel& m : TestModels()) {
        const Crc crc(m);
        for (std::size_t n : {0, 1, 7, 8, 9, 300}) {
            EXPECT_EQ(crc.Compute(data.data(), n, CrcPath::Tables), BitwiseCrc(m, data.data(), n))
                << Describe(m) << " length " << n;
        }
    }
}

// Lengths around the folding's blocks (16 bytes, four of them per step, the
// 64 bytes it needs to start), from every start within a block, and fed in
// pieces, which carries the register into the folding.
TEST(Crc, FoldingAgreesWithTheTables) {
    if (!Crc::HaveFolding()) {
        GTEST_SKIP() << "no carry-less multiplication on this processor or in this build";
    }
    const std::vector<std::uint8_t> data = RandomBytes(4096 + 64, 2);
    for (const CrcModel& m : TestModels()) {
        const Crc crc(m);
        for (std::size_t start = 0; start < 16; ++start) {
            for (std::size_t n = 0; n <= 200; ++n) {
                ASSERT_EQ(crc.Compute(data.data() + start, n),
                          crc.Compute(data.data() + start, n, CrcPath::Tables))
                    << Describe(m) << " start " << start << " length " << n;
            }
        }
        for (std::size_t n : {1023, 1024, 1025, 4096}) {
            EXPECT_EQ(crc.Compute(data.data() + 3, n),
                      crc.Compute(data.data() + 3, n, CrcPath::Tables))
                << Describe(m) << " length " << n;
        }
        const std::uint64_t split =
            crc.Update(crc.Update(crc.Start(), data.data(), 100), data.data() + 100, 3000);
        EXPECT_EQ(crc.Finish(split), crc.Compute(data.data(), 3100, CrcPath::Tables))
            << Describe(m);
    }
}

// Word input: each little-endian word fed high byte first, on both paths
// and in both orientations.
TEST(Crc, WordInputIsByteSwappedWords) {
    const std::vector<std::uint8_t> data = RandomBytes(1024, 3);
    const CrcModel mpeg2 = FindChecksumAlgorithm("CRC-32/MPEG-2")->crc;
    const CrcModel iso = FindChecksumAlgorithm("CRC-32/ISO-HDLC")->crc;
    for (const CrcModel& m : {mpeg2, iso}) {
        const Crc words(m, CrcInput::Words32);
        for (std::size_t start = 0; start < 16; start += 3) {
            for (std::size_t n = 0; n <= 1000; n += n < 200 ? 4 : 196) {
                std::vector<std::uint8_t> swapped(data.begin() + static_cast<long>(start),
                                                  data.begin() + static_cast<long>(start + n));
                for (std::size_t i = 0; i < n; i += 4) {
                    std::swap(swapped[i], swapped[i + 3]);
                    std::swap(swapped[i + 1], swapped[i + 2]);
                }
                const std::uint64_t expected = BitwiseCrc(m, swapped.data(), n);
                EXPECT_EQ(words.Compute(data.data() + start, n), expected) << n;
                EXPECT_EQ(words.Compute(data.data() + start, n, CrcPath::Tables), expected) << n;
            }
        }
    }
}

std::uint32_t BytewiseAdler(const std::uint8_t* p, std::size_t n, std::uint32_t adler) {
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    for (std::size_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

TEST(Adler32, CheckValue) {
    const std::string check = "123456789";
    const auto* p = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(UpdateAdler32(kAdler32Start, p, check.size()), 0x091E01DEU);
    EXPECT_EQ(UpdateAdler32Plain(kAdler32Start, p, check.size()), 0x091E01DEU);
}

// All-FF input from sums just below the modulus is where an unreduced sum
// would overflow first; lengths cross the vector and reduction blocks.
TEST(Adler32, BothPathsAgreeWithTheDefinition) {
    const std::vector<std::uint8_t> random = RandomBytes(40001, 4);
    const std::vector<std::uint8_t> ones(40001, 0xFF);
    for (const auto* data : {&random, &ones}) {
        for (std::uint32_t start : {kAdler32Start, 0xFFF0FFF0U}) {
            for (std::size_t n :
                 {0, 1, 31, 32, 33, 63, 64, 65, 5535, 5536, 5552, 5553, 11104, 11105, 40000}) {
                // From an odd start: the vector loads are unaligned.
                const std::uint32_t expected = BytewiseAdler(data->data() + 1, n, start);
                EXPECT_EQ(UpdateAdler32(start, data->data() + 1, n), expected) << n;
                EXPECT_EQ(UpdateAdler32Plain(start, data->data() + 1, n), expected) << n;
            }
        }
    }
}

} // namespace
} // namespace quillon
