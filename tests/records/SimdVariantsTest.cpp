// Every vector variant of the line splitter, the hex-pair decoder and the
// encoder against the plain one: every length, every position of a line end
// or a bad character, and input that ends where readable memory ends (a
// variant that reads one byte too far faults there).
#include "load/LineReader.h"
#include "records/HexEncode.h"
#include "records/HexPairs.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace quillon::test {
namespace {

// A readable page followed by one that is not: text copied to End(n) ends
// exactly at the boundary.
class PageEdge {
  public:
    PageEdge() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // One mapping of two pages, so that the protected page is sure to follow the readable one
        // directly; two separate mappings could lie anywhere.
        void* p =
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            std::abort();
        }
        base_ = static_cast<char*>(p);
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    ~PageEdge() { munmap(base_, 2 * page_); }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;

    // The text must fit in one page, and it stays in place only until the next Place or the end of
    // the PageEdge. Its start address moves with its length, so the variants also get unaligned
    // input. Empty text gives the boundary itself, which must not be read.
    char* Place(const std::string& text) {
        char* at = base_ + page_ - text.size();
        std::copy(text.begin(), text.end(), at);
        return at;
    }

  private:
    std::size_t page_ = 0;
    char* base_ = nullptr;
};

using FindFn = const char* (*)(const char*, const char*);
using DecodeFn = std::int64_t (*)(const char*, int, std::uint8_t*, int&);
using EncodeFn = char* (*)(char*, const std::uint8_t*, std::size_t, std::uint32_t&);

// Tests call the functions through these pointers, which picks a variant directly, whatever level
// is active.
struct Variant {
    const char* name;
    FindFn find;
    DecodeFn decode;
    EncodeFn encode;
};

std::vector<Variant> Variants() {
    std::vector<Variant> v = {
        {"sse2", line_ends::FindSse2, DecodePairsSse2, PutHexBytesSse2},
    };
#if defined(QUILLON_HAVE_AVX2_PATHS)
    // AVX2 instructions on a processor without them raise an illegal-instruction fault, so this
    // set is added only after the check.
    if (DetectedSimdLevel() == SimdLevel::Avx2) {
        v.push_back({"avx2", line_ends::FindAvx2, DecodePairsAvx2, PutHexBytesAvx2});
    } else {
        std::printf("AVX2 variants not run: the processor lacks AVX2\n");
    }
#endif
    return v;
}

std::string RandomHex(std::mt19937& random, std::size_t chars) {
    static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
    std::string s(chars, '0');
    for (char& c : s) {
        // Picks among the 22 digits; sizeof would also count the terminating null.
        c = kDigits[random() % 22];
    }
    return s;
}

TEST(SimdVariants, LineEndFoundWherePlainFindsIt) {
    PageEdge edge;
    std::mt19937 random(1);
    for (const Variant& v : Variants()) {
        for (std::size_t n = 0; n <= 200; ++n) {
            const std::string filler = RandomHex(random, n);
            // No line end, then each line end at every position.
            std::vector<std::string> texts = {filler};
            for (std::size_t at = 0; at < n; ++at) {
                for (const char end : {'\r', '\n'}) {
                    std::string t = filler;
                    t[at] = end;
                    // With a line end at 5 and another at 8, both can fall into one vector, and
                    // the finder must return 5.
                    if (at + 3 < n) {
                        t[at + 3] = '\n'; // a later one must not win
                    }
                    texts.push_back(t);
                }
            }
            for (const std::string& t : texts) {
                const char* p = edge.Place(t);
                ASSERT_EQ(v.find(p, p + t.size()) - p, line_ends::FindPlain(p, p + t.size()) - p)
                    << v.name << " length " << n;
            }
        }
    }
}

// A negative sum means a bad character, and then the error outputs must agree. The decoded bytes
// are compared only on success, so a variant may leave different bytes behind when it fails.
void ExpectSameDecoding(const Variant& v, const char* text, int pairs) {
    std::uint8_t fast[256 + 32] = {};
    std::uint8_t plain[256 + 32] = {};
    int fastError = -7;
    int plainError = -7;
    const std::int64_t fastSum = v.decode(text, pairs, fast, fastError);
    const std::int64_t plainSum = DecodePairsScalar(text, pairs, plain, plainError);
    ASSERT_EQ(fastSum, plainSum) << v.name << " "
                                 << std::string(text, 2 * static_cast<std::size_t>(pairs));
    if (plainSum < 0) {
        ASSERT_EQ(fastError, plainError)
            << v.name << " " << std::string(text, 2 * static_cast<std::size_t>(pairs));
    } else {
        ASSERT_EQ(std::memcmp(fast, plain, static_cast<std::size_t>(pairs)), 0) << v.name;
    }
}

TEST(SimdVariants, DecodingAgreesWithPlainForEveryLengthAndBadCharacter) {
    // The first six are the neighbours of the three digit ranges, where a range comparison off by
    // one would show. C1 and E6 are A and f with the top bit set: they are negative as signed
    // bytes, and a decoder that dropped that bit would accept them.
    constexpr char kNotHex[] = {'/', ':', '@', 'G', '`', 'g', ' ', '\x80', '\xC1', '\xE6', '\n'};
    PageEdge edge;
    std::mt19937 random(2);
    for (const Variant& v : Variants()) {
        // Each length gives one good text and one bad text per character, in total 65536 decodes
        // for each variant.
        for (int pairs = 0; pairs <= 255; ++pairs) {
            const std::string good = RandomHex(random, 2 * static_cast<std::size_t>(pairs));
            ExpectSameDecoding(v, edge.Place(good), pairs);
            for (std::size_t at = 0; at < good.size(); ++at) {
                std::string bad = good;
                // The choice shifts with position and length: for 3 pairs, character 5 becomes
                // entry 8, C1; for 4 pairs it becomes entry 9, E6.
                bad[at] = kNotHex[(at + static_cast<std::size_t>(pairs)) % sizeof kNotHex];
                ExpectSameDecoding(v, edge.Place(bad), pairs);
            }
        }
    }
}

TEST(SimdVariants, EncodingAgreesWithPlainForEveryLength) {
    PageEdge edge;
    std::mt19937 random(3);
    for (const Variant& v : Variants()) {
        for (std::size_t n = 0; n <= 300; ++n) {
            std::string bytes(n, '\0');
            for (char& c : bytes) {
                c = static_cast<char>(random());
            }
            const auto* in = reinterpret_cast<const std::uint8_t*>(edge.Place(bytes));
            std::string fast(2 * n + 8, '#');
            std::string plain(2 * n + 8, '#');
            // A nonzero start makes the difference between adding to the caller's sum and
            // overwriting it visible.
            std::uint32_t fastSum = 5;
            std::uint32_t plainSum = 5;
            const char* fastEnd = v.encode(fast.data(), in, n, fastSum);
            const char* plainEnd = PutHexBytesPlain(plain.data(), in, n, plainSum);
            ASSERT_EQ(fastEnd - fast.data(), plainEnd - plain.data()) << v.name << " " << n;
            ASSERT_EQ(fast, plain) << v.name << " " << n << " (nothing beyond the digits)";
            ASSERT_EQ(fastSum, plainSum) << v.name << " " << n;
        }
    }
}

TEST(SimdVariants, LevelCanBeLoweredButNotRaised) {
    const SimdLevel best = DetectedSimdLevel();
    LimitSimdLevel(SimdLevel::Plain);
    EXPECT_EQ(ActiveSimdLevel(), SimdLevel::Plain);
    EXPECT_FALSE(UseSse2());
    // The limit outlives the test, so this call also lifts it for tests that run later in the
    // process. On a processor without AVX2 the active level returns to the detected one, not to
    // Avx2.
    LimitSimdLevel(SimdLevel::Avx2);
    EXPECT_EQ(ActiveSimdLevel(), best);
}

} // namespace
} // namespace quillon::test
