// The digests through the catalogue: the published examples ("abc" and the
// empty message of NIST's SHA-1 and SHA-2 examples, FIPS 202 for SHA3-256,
// RFC 1321 for MD5), and a digest stored into the image.
#include "sums/Checksum.h"
#include "sums/ChecksumStore.h"
#include "sums/Digest.h"
#include "support/RowName.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

// One algorithm with its two expected digests in uppercase hex, as Hex writes them. The length of
// abc also gives the expected width. The stream operator makes a failing row print as its name.
struct DigestRow {
    std::string name;
    std::string algorithm;
    std::string abc;
    std::string empty;
    friend std::ostream& operator<<(std::ostream& os, const DigestRow& r) { return os << r.name; }
};

// Writes two digits per byte, high half first, so 0x0A gives "0A" and leading zeros are kept.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

class PublishedExample : public testing::TestWithParam<DigestRow> {};

// "abc" in the image's last three bytes, so that a digest taken from the
// wrong place or of the wrong length shows; the byte order plays no part.
TEST_P(PublishedExample, AbcAndTheEmptyMessage) {
    const DigestRow& row = GetParam();
    const std::optional<ChecksumAlgorithm> a = FindChecksumAlgorithm(row.algorithm);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, row.algorithm);
    EXPECT_TRUE(IsDigest(*a));
    // Each hex digit stands for 4 bits: the 40 digits of SHA-1 make a width of 160.
    EXPECT_EQ(ChecksumWidth(*a), static_cast<int>(row.abc.size()) * 4);

    BufferArea area;
    ASSERT_TRUE(CreateImage(area, 0x08000000, 0x080000FF));
    *area.At(0x080000FD) = 'a';
    *area.At(0x080000FE) = 'b';
    *area.At(0x080000FF) = 'c';
    // Both orders must give the same text and the same bytes, since a digest is a byte sequence
    // and not a number to be swapped.
    for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
        const std::optional<ChecksumResult> r =
            ComputeChecksumResult(area, 0x080000FD, 0x080000FF, *a, order);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, row.abc);
        EXPECT_EQ(Hex(r->bytes), row.abc);
    }
    // A first-to-last range includes both ends and so holds at least one byte. The empty message
    // is therefore asked of ComputeDigest directly, which must accept a null pointer with length 0
    // and still return a digest.
    const std::optional<std::vector<std::uint8_t>> empty = ComputeDigest(a->digest, nullptr, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(Hex(*empty), row.empty);
}

// Digests too long for one line are split into adjacent literals, which the compiler joins. A
// comma between the halves would shift the later fields of the row.
INSTANTIATE_TEST_SUITE_P(
    Published, PublishedExample,
    testing::Values(
        DigestRow{"sha1", "SHA-1", "A9993E364706816ABA3E25717850C26C9CD0D89D",
                  "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        DigestRow{"sha224", "SHA-224", "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7",
                  "D14A028C2A3A2BC9476102BB288234C415A2B01F828EA62AC5B3E42F"},
        DigestRow{"sha256", "SHA-256",
                  "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
                  "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        DigestRow{"sha384", "SHA-384",
                  "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2"
                  "358BAECA134C825A7",
                  "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65F"
                  "BD51AD2F14898B95B"},
        DigestRow{"sha512", "SHA-512",
                  "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A"
                  "836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F",
                  "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B"
                  "0FF8318D2877EEC2F63B931BD47417A81A538327AF927DA3E"},
        DigestRow{"sha3_256", "SHA3-256",
                  "3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532",
                  "A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A"},
        DigestRow{"md5", "MD5", "900150983CD24FB0D6963F7D28E17F72",
                  "D41D8CD98F00B204E9800998ECF8427E"}),
    test::RowName{});

// Letter case is ignored but the hyphen counts, so "SHA256" finds nothing. Digests are found by
// name yet stay out of ChecksumAlgorithms(), which CrcTest walks for its models; they have a list
// of their own.
TEST(Digests, NamesInAnyLetterCaseAndOfferedAfterTheSums) {
    EXPECT_EQ(FindChecksumAlgorithm("sha-256")->name, "SHA-256");
    EXPECT_EQ(FindChecksumAlgorithm("Sha3-256")->name, "SHA3-256");
    EXPECT_EQ(FindChecksumAlgorithm("md5")->name, "MD5");
    EXPECT_FALSE(FindChecksumAlgorithm("SHA256"));
    for (const ChecksumAlgorithm& a : ChecksumAlgorithms()) {
        EXPECT_FALSE(IsDigest(a)) << a.name;
    }
    EXPECT_EQ(DigestAlgorithms().size(), 7U);
}

// A digest goes in as it comes, by the CRC store's rules and reasons.
TEST(Digests, StoredInTheirOwnOrderByTheStoreRules) {
    SharedState state;
    ASSERT_TRUE(state.NewImage(0x08000000, 0x0801FFFF));
    const ChecksumAlgorithm sha = *FindChecksumAlgorithm("SHA-256");
    // The range stops at 0801FFDF, which leaves exactly 32 bytes, 0801FFE0 to 0801FFFF, for the
    // digest.
    const std::optional<ChecksumResult> r = ComputeChecksumResult(
        state.Buffer, 0x08000000, 0x0801FFDF, sha, ByteOrder::BigEndian);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->bytes.size(), 32U);

    // One byte too far: 32 bytes from 0801FFE1 end at 08020000, just past the last address
    // 0801FFFF.
    EXPECT_EQ(StoreChecksumBytes(state, 0x0801FFE1, r->bytes, sha, ByteOrder::BigEndian,
                                 0x08000000, 0x0801FFDF),
              StoreError::PastImageEnd);
    EXPECT_EQ(StoreErrorReason(StoreError::PastImageEnd, state.Buffer, 0x0801FFE1,
                               ChecksumWidth(sha), 0x08000000, 0x0801FFDF),
              "32 bytes at 0801FFE1-08020000 run past the image's end 0801FFFF");
    // These 32 bytes, 0801FFC0 to 0801FFDF, fit the image but overlap the end of the summed range.
    // Storing there would change the very bytes the digest was taken from.
    EXPECT_EQ(StoreChecksumBytes(state, 0x0801FFC0, r->bytes, sha, ByteOrder::BigEndian,
                                 0x08000000, 0x0801FFDF),
              StoreError::InsideRange);
    // Checked before the store that succeeds, so that both refusals are shown to leave no step and
    // no written byte behind.
    EXPECT_TRUE(state.Steps.steps().empty());
    EXPECT_EQ(state.Written.BytesWritten(), 0);

    // The result is an error when the store is refused and tests false when it is done, hence
    // ASSERT_FALSE for success.
    ASSERT_FALSE(StoreChecksumBytes(state, 0x0801FFE0, r->bytes, sha, ByteOrder::BigEndian,
                                    0x08000000, 0x0801FFDF));
    // The end pointer is formed as the last byte's address plus one, because 08020000 itself lies
    // outside the image.
    EXPECT_EQ(std::vector<std::uint8_t>(state.Buffer.At(0x0801FFE0), state.Buffer.At(0x0801FFFF) + 1),
              r->bytes);
    // bigEndian keeps its default although the store was called with BigEndian: the step of a
    // digest must not carry a byte order, in line with CommandOf, which prints no --endian for
    // one.
    LoggedChecksumStore logged;
    logged.first = 0x08000000;
    logged.last = 0x0801FFDF;
    logged.algorithm = "SHA-256";
    logged.address = 0x0801FFE0;
    EXPECT_EQ(state.Steps.steps(), std::vector<LoggedStep>{logged});
}

} // namespace
} // namespace quillon
