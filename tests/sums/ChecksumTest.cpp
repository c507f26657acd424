/*
 * Tests checksums from the name typed to the bytes stored. FindChecksumAlgorithm turns a name into
 * an algorithm, ComputeChecksum runs it over an inclusive range of an image and ChecksumText
 * prints the value at the algorithm's width; results are compared with known values, with
 * ComputeSums and with the table path. The store tests then give StoreChecksum a value and the
 * range it was computed over, and look at the image bytes, the written ranges and the refusals. A
 * store may not touch its own range, since that would change the bytes the checksum covers.
 */
#include "sums/Checksum.h"

#include "sums/Adler32.h"
#include "sums/ChecksumStore.h"
#include "sums/Crc.h"
#include "sums/SumValues.h"
#include "support/RowName.h"
#include "support/Sanitized.h"
#include "support/TestImage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::MakeImage;

struct CheckRow {
    std::string name;
    std::string algorithm;
    std::string value; // over "123456789"
    friend std::ostream& operator<<(std::ostream& os, const CheckRow& r) { return os << r.name; }
};

// The nine digits lie at first to first + 8, and the rest of the 256 bytes is whatever MakeImage
// fills in; moving first changes the parity of the addresses without changing the data.
BufferArea CheckImage(std::int64_t first) {
    BufferArea area = MakeImage(first, first + 0xFF);
    const std::string check = "123456789";
    for (std::size_t i = 0; i < check.size(); ++i) {
        *area.At(first + static_cast<std::int64_t>(i)) = static_cast<std::uint8_t>(check[i]);
    }
    return area;
}

class CheckValue : public testing::TestWithParam<CheckRow> {};

// The catalogue's check values; the SUMs at address 0 (16-16SUM pairs on
// even addresses: 3132 + 3334 + 3536 + 3738 + 3900).
TEST_P(CheckValue, Over123456789) {
    const CheckRow& row = GetParam();
    const std::optional<ChecksumAlgorithm> a = FindChecksumAlgorithm(row.algorithm);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, row.algorithm);
    const BufferArea area = CheckImage(0);
    EXPECT_EQ(ChecksumText(ComputeChecksum(area, 0, 8, *a), ChecksumWidth(*a)), row.value);
    // Only a CRC has a model to run again; the table path must give the same value as the path
    // Compute takes by default.
    if (a->kind == ChecksumKind::Crc) {
        const auto* p = area.At(0);
        EXPECT_EQ(Crc(a->crc).Compute(p, 9, CrcPath::Tables), Crc(a->crc).Compute(p, 9));
    }
}

// The SUMs can be checked by hand: the digits 31 to 39 add up to 1DD, which 8-8SUM cuts to DD, and
// the five pairs add up to 109D4, of which 16 bits keep 09D4. The low half of ADLER-32, 01DE, is
// one more than 1DD because Adler's first sum starts at 1.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CheckValue,
    testing::Values(CheckRow{"crc8_smbus", "CRC-8/SMBUS", "F4"},
                    CheckRow{"crc8_maxim_dow", "CRC-8/MAXIM-DOW", "A1"},
                    CheckRow{"crc16_arc", "CRC-16/ARC", "BB3D"},
                    CheckRow{"crc16_ibm_3740", "CRC-16/IBM-3740", "29B1"},
                    CheckRow{"crc16_xmodem", "CRC-16/XMODEM", "31C3"},
                    CheckRow{"crc16_kermit", "CRC-16/KERMIT", "2189"},
                    CheckRow{"crc16_modbus", "CRC-16/MODBUS", "4B37"},
                    CheckRow{"crc16_ibm_sdlc", "CRC-16/IBM-SDLC", "906E"},
                    CheckRow{"crc32_iso_hdlc", "CRC-32/ISO-HDLC", "CBF43926"},
                    CheckRow{"crc32_bzip2", "CRC-32/BZIP2", "FC891918"},
                    CheckRow{"crc32_mpeg2", "CRC-32/MPEG-2", "0376E6E7"},
                    CheckRow{"crc32_iscsi", "CRC-32/ISCSI", "E3069283"},
                    CheckRow{"crc32_jamcrc", "CRC-32/JAMCRC", "340BC6D9"},
                    CheckRow{"crc64_xz", "CRC-64/XZ", "995DC9BBDF1939FA"},
                    CheckRow{"crc64_ecma_182", "CRC-64/ECMA-182", "6C40DF5F0B497347"},
                    CheckRow{"adler32", "ADLER-32", "091E01DE"}, CheckRow{"sum8_8", "8-8SUM", "DD"},
                    CheckRow{"sum8_16", "8-16SUM", "01DD"},
                    CheckRow{"sum16_16", "16-16SUM", "09D4"}),
    test::RowName());

TEST(ChecksumNames, AliasesAndCaseFindTheMainName) {
    const std::pair<const char*, const char*> rows[] = {
        {"crc-32", "CRC-32/ISO-HDLC"},    {"CRC-32C", "CRC-32/ISCSI"},
        {"x-25", "CRC-16/IBM-SDLC"},      {"Crc-16/Ccitt-False", "CRC-16/IBM-3740"},
        {"crc-32/stm32", "CRC-32/STM32"}, {"adler-32", "ADLER-32"},
        {"16-16sum", "16-16SUM"},
    };
    for (const auto& [typed, name] : rows) {
        const auto a = FindChecksumAlgorithm(typed);
        ASSERT_TRUE(a) << typed;
        EXPECT_EQ(a->name, name);
    }
    // Names must match in full: a part of a name, a trailing space or CRC-16 alone finds nothing,
    // and neither does CUSTOM, which is made with CustomChecksum instead.
    for (const char* unknown : {"", "CUSTOM", "CRC-32/", "CRC-32 ", "CRC-16"}) {
        EXPECT_FALSE(FindChecksumAlgorithm(unknown)) << unknown;
    }
}

// A SUM keeps the parity of the absolute address: the same bytes from an
// odd address give another 16-16SUM, exactly ComputeSums' value.
TEST(Checksum, SumsAreThoseOfComputeSums) {
    const BufferArea area = CheckImage(0x1001);
    const SumValues sums = ComputeSums(area, 0x1001, 0x1009);
    EXPECT_EQ(ComputeChecksum(area, 0x1001, 0x1009, *FindChecksumAlgorithm("16-16SUM")),
              sums.Sum16_16);
    EXPECT_EQ(ComputeChecksum(area, 0x1001, 0x1009, *FindChecksumAlgorithm("8-16SUM")),
              sums.Sum8_16);
    // At 1001 the 31 is the low half of its pair and 32 33 form the next, so the words are no
    // longer 3132 and 3334. Without this line, the test would pass even if both functions counted
    // pairs from the start of the range.
    EXPECT_NE(sums.Sum16_16, 0x09D4);
}

TEST(Checksum, Stm32TakesWholeWordsOnly) {
    const ChecksumAlgorithm stm32 = *FindChecksumAlgorithm("CRC-32/STM32");
    // The ends are inclusive, so 0 to 8 is nine bytes and is refused, while 1 to 4 is four bytes
    // and is taken although it starts at an odd address: the length counts, not the alignment.
    EXPECT_EQ(CheckChecksumRange(stm32, 0, 8), ChecksumError::Length);
    EXPECT_EQ(CheckChecksumRange(stm32, 1, 3), ChecksumError::Length);
    EXPECT_EQ(CheckChecksumRange(stm32, 1, 4), std::nullopt);
    EXPECT_EQ(CheckChecksumRange(*FindChecksumAlgorithm("CRC-32"), 0, 8), std::nullopt);
    EXPECT_STREQ(ChecksumErrorText(ChecksumError::Length), "Length Error!");

    // One word 0x12345678 (bytes 78 56 34 12): the CRC unit's known result
    // for it from reset is DF8A8A2B.
    BufferArea area = MakeImage(0, 0xFF);
    test::PutBytes(area, 0, {0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(ChecksumText(ComputeChecksum(area, 0, 3, stm32), 32), "DF8A8A2B");
}

TEST(Checksum, TextHasOneDigitPerFourBits) {
    EXPECT_EQ(ChecksumText(0x1, 1), "1");
    // The number of digits is the width divided by four, rounded up: 5 bits need two, so 5 is
    // printed as 05.
    EXPECT_EQ(ChecksumText(0x5, 5), "05");
    EXPECT_EQ(ChecksumText(0xABC, 12), "ABC");
    EXPECT_EQ(ChecksumText(0x1, 64), "0000000000000001");
}

// The range's end is the image's: nothing may be read past it. Compared
// with the same bytes copied out of the image.
TEST(Checksum, RangeAtTheEndOfTheLargestImage) {
    BufferArea area;
    if (!CreateImage(area, 0, kMaxImageSize - 1)) {
        GTEST_SKIP() << "this system cannot give a 2 GiB image";
    }
    const std::int64_t last = area.Last;
    // The last 4096 bytes get a pattern, as in a uniform FF tail a read at a shifted address would
    // give the same checksum.
    for (std::int64_t a = last - 4095; a <= last; ++a) {
        *area.At(a) = test::PatternByte(a);
    }
    const ChecksumAlgorithm crc32 = *FindChecksumAlgorithm("CRC-32");
    const ChecksumAlgorithm adler = *FindChecksumAlgorithm("ADLER-32");
    for (std::int64_t n : {1, 15, 63, 64, 65, 4093, 4096}) {
        const std::vector<std::uint8_t> copy(area.At(last - n + 1), area.At(last) + 1);
        EXPECT_EQ(ComputeChecksum(area, last - n + 1, last, crc32),
                  Crc(crc32.crc).Compute(copy.data(), copy.size(), CrcPath::Tables))
            << n;
        EXPECT_EQ(ComputeChecksum(area, last - n + 1, last, adler),
                  UpdateAdler32Plain(kAdler32Start, copy.data(), copy.size()))
            << n;
    }
    // The whole image (FF but for its end) through both paths; under the
    // sanitizers, whose table path is many times slower, its last 64 MiB.
    const std::int64_t from = test::kSanitized ? area.Size - (std::int64_t{64} << 20) : 0;
    // The image starts at 0, so from is both an address and a count of skipped bytes, and Size -
    // from is the length left.
    EXPECT_EQ(ComputeChecksum(area, from, last, crc32),
              Crc(crc32.crc).Compute(area.At(from), static_cast<std::size_t>(area.Size - from),
                                     CrcPath::Tables));
}

// An empty refused means that the store must succeed; reason is compared only for a refusal.
struct StoreRow {
    std::string name;
    std::int64_t address;
    int width;
    std::optional<StoreError> refused;
    const char* reason = "";
    friend std::ostream& operator<<(std::ostream& os, const StoreRow& r) { return os << r.name; }
};

class Store : public testing::TestWithParam<StoreRow> {};

// A CRC of that width: what a store needs of its algorithm.
ChecksumAlgorithm OfWidth(int width) {
    // Only the width is set: the value to store is handed over ready-made, so the rest of the
    // model plays no part.
    CrcModel model;
    model.width = width;
    return CustomChecksum(model);
}

// Image 1000-10FF, value computed over 1010-101F.
TEST_P(Store, InsideTheImageOutsideItsRange) {
    const StoreRow& row = GetParam();
    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0x1000, 0x10FF));
    const BufferArea& area = state.Buffer;
    // Copied before the store, so that a refusal can be shown to leave every image byte as it was.
    const std::vector<std::uint8_t> before(area.At(0x1000), area.At(0x10FF) + 1);
    const auto e = StoreChecksum(state, row.address, 0x1122334455667788, OfWidth(row.width),
                                 ByteOrder::BigEndian, 0x1010, 0x101F);
    EXPECT_EQ(e, row.refused);
    const std::vector<WrittenRange>& written = state.Written.Ranges();
    if (!row.refused) {
        // The stored bytes count as written, and nothing else.
        ASSERT_EQ(written.size(), 1U);
        EXPECT_EQ(written[0].first, row.address);
        EXPECT_EQ(written[0].last, row.address + StoredBytes(row.width) - 1);
    } else {
        EXPECT_EQ(StoreErrorReason(*e, area, row.address, row.width, 0x1010, 0x101F), row.reason);
        EXPECT_EQ(std::vector<std::uint8_t>(area.At(0x1000), area.At(0x10FF) + 1), before);
        EXPECT_TRUE(written.empty());
    }
}

// Rows one address apart mark the limits. Four bytes at 100C end at 100F and are stored, but at
// 100D they end at 1010 and hit the range; eight bytes at 10F8 end on the image's last byte, but
// at 10F9 they run one past it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Store,
    testing::Values(
        StoreRow{"just_before_the_range", 0x100C, 32, {}},
        StoreRow{"just_after_the_range", 0x1020, 32, {}},
        StoreRow{"last_bytes_of_the_image", 0x10F8, 64, {}},
        StoreRow{"first_byte_of_the_image", 0x1000, 8, {}},
        StoreRow{"end_overlaps_the_range", 0x100D, 32, StoreError::InsideRange,
                 "4 bytes at 0000100D-00001010 fall inside the summed range 00001010-0000101F"},
        StoreRow{"start_inside_the_range", 0x101F, 16, StoreError::InsideRange,
                 "2 bytes at 0000101F-00001020 fall inside the summed range 00001010-0000101F"},
        StoreRow{"covering_the_range", 0x100F, 64, StoreError::InsideRange,
                 "8 bytes at 0000100F-00001016 fall inside the summed range 00001010-0000101F"},
        StoreRow{"past_the_image", 0x10F9, 64, StoreError::PastImageEnd,
                 "8 bytes at 000010F9-00001100 run past the image's end 000010FF"},
        StoreRow{"below_the_image", 0x0FFF, 8, StoreError::OutsideImage,
                 "00000FFF is outside the image 00001000-000010FF"},
        StoreRow{"above_the_image", 0x1100, 8, StoreError::OutsideImage,
                 "00001100 is outside the image 00001000-000010FF"}),
    test::RowName());

TEST(StoreOrder, BothByteOrdersAndRoundedWidths) {
    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0, 0xFF));
    const BufferArea& area = state.Buffer;
    ASSERT_FALSE(StoreChecksum(state, 0x40, 0xCBF43926, OfWidth(32), ByteOrder::BigEndian, 0, 8));
    ASSERT_FALSE(
        StoreChecksum(state, 0x50, 0xCBF43926, OfWidth(32), ByteOrder::LittleEndian, 0, 8));
    // Widths are rounded up to whole bytes: 12 bits take two, so ABC is stored as 0A BC, and 5
    // bits take one.
    ASSERT_FALSE(StoreChecksum(state, 0x60, 0xABC, OfWidth(12), ByteOrder::BigEndian, 0, 8));
    ASSERT_FALSE(StoreChecksum(state, 0x70, 0x15, OfWidth(5), ByteOrder::LittleEndian, 0, 8));
    // Reading one byte more than was stored shows that the byte after it is still the blank FF.
    auto bytes = [&](std::int64_t a, int n) {
        return std::vector<std::uint8_t>(area.At(a), area.At(a) + n);
    };
    EXPECT_EQ(bytes(0x40, 5), (std::vector<std::uint8_t>{0xCB, 0xF4, 0x39, 0x26, 0xFF}));
    EXPECT_EQ(bytes(0x50, 5), (std::vector<std::uint8_t>{0x26, 0x39, 0xF4, 0xCB, 0xFF}));
    EXPECT_EQ(bytes(0x60, 3), (std::vector<std::uint8_t>{0x0A, 0xBC, 0xFF}));
    EXPECT_EQ(bytes(0x70, 2), (std::vector<std::uint8_t>{0x15, 0xFF}));
}

// The field's own refusals come before the address is looked at; every
// refusal keeps the one message.
TEST(StoreField, EmptyOrNoAddress) {
    BufferArea area;
    ASSERT_TRUE(CreateImage(area, 0, 0xFF));
    // -1 is no address, so finding it unchanged shows that a refused field does not write to the
    // caller's variable.
    std::int64_t address = -1;
    std::string text;
    EXPECT_EQ(CheckStoreAddressField(area, text, 32, 0, 8, address), StoreError::NoAddress);
    text = "123456789";
    EXPECT_EQ(CheckStoreAddressField(area, text, 32, 0, 8, address), StoreError::NotAnAddress);
    EXPECT_EQ(address, -1);
    EXPECT_EQ(StoreErrorReason(StoreError::NoAddress, area, 0, 32, 0, 8), "no store address given");
    // A width of 8 is one byte, so first and last are both 4 and the wording turns to the
    // singular.
    EXPECT_EQ(StoreErrorReason(StoreError::InsideRange, area, 4, 8, 0, 8),
              "1 byte at 00000004-00000004 falls inside the summed range 00000000-00000008");
    for (StoreError e : {StoreError::NoAddress, StoreError::NotAnAddress, StoreError::OutsideImage,
                         StoreError::PastImageEnd, StoreError::InsideRange}) {
        EXPECT_STREQ(StoreErrorText(e), "Store Address Error!");
    }
}

} // namespace
} // namespace quillon
