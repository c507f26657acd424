#include "base/AddressText.h"
#include "load/ObjectFileLoader.h"
#include "save/Writers.h"
#include "support/LoaderFixture.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"
#include "support/TestImage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace quillon {
namespace {

// Random images, contents, save ranges and record lengths. A fixed seed keeps
// a failure reproducible; QUILLON_PROPERTY_CASES asks for a longer run.
constexpr std::uint64_t kSeed = 0x51A7E0F5EEDULL;
constexpr int kDefaultCases = 400;
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 18;

int CaseCount() {
    const char* text = std::getenv("QUILLON_PROPERTY_CASES");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : kDefaultCases;
}

struct SaveCase {
    std::int64_t imageFirst;
    std::int64_t imageLast;
    std::int64_t first;
    std::int64_t last;
    std::int64_t recordLength;
    SumMethod method;

    std::string Describe() const {
        std::ostringstream s;
        s << std::hex << std::uppercase << "image " << imageFirst << "-" << imageLast << ", range "
          << first << "-" << last << ", record length " << recordLength;
        return s.str();
    }
};

class Generator {
  public:
    SaveCase Next() {
        SaveCase c{};
        // Sizes spread evenly over the powers of two, from one byte up.
        const auto bits = static_cast<int>(Pick(0, 18));
        const std::int64_t size =
            std::min<std::int64_t>(kMaxImageBytes, (std::int64_t{1} << bits) + Pick(0, bits));
        // Images that straddle the boundaries where the writers change their
        // records: 64 KiB blocks, the HEX type 02 / 04 switch at 1 MiB, S2 to
        // S3 at 16 MiB, and the top of the address space.
        constexpr std::int64_t kTop = std::int64_t{1} << 32;
        switch (Pick(0, 4)) {
        case 0:
            c.imageFirst = Pick(0, kTop - size);
            break;
        case 1:
            c.imageFirst = Straddle(0x10000 * Pick(1, 0xFFFE), size);
            break;
        case 2:
            c.imageFirst = Straddle(0x100000, size);
            break;
        case 3:
            c.imageFirst = Straddle(0x1000000, size);
            break;
        default:
            c.imageFirst = kTop - size;
            break;
        }
        c.imageLast = c.imageFirst + size - 1;
        c.first = Pick(c.imageFirst, c.imageLast);
        c.last = Pick(c.first, c.imageLast);
        // A quarter of the cases sit where an S-record reaches its count limit.
        c.recordLength = Pick(0, 3) == 0 ? Pick(0xF8, 0xFF) : Pick(1, 0xFF);
        c.method = static_cast<SumMethod>(Pick(0, 2));
        return c;
    }

    void Fill(BufferArea& area) {
        for (std::int64_t a = area.First; a <= area.Last; ++a) {
            *area.At(a) = static_cast<std::uint8_t>(rng_());
        }
    }

  private:
    std::int64_t Pick(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }
    std::int64_t Straddle(std::int64_t boundary, std::int64_t size) {
        return std::max<std::int64_t>(0, boundary - Pick(0, size));
    }

    std::mt19937_64 rng_{kSeed};
};

int AddressBytes(std::int64_t address) {
    return address <= 0xFFFF ? 2 : address <= 0xFFFFFF ? 3 : 4;
}

// Whether some S-record of the range would need a count above FF.
bool SRecordCountExceeded(const SaveCase& c) {
    for (std::int64_t a = c.first; a <= c.last; a += c.recordLength) {
        const std::int64_t n = std::min(c.recordLength, c.last - a + 1);
        if (n + AddressBytes(a) + 1 > 0xFF) {
            return true;
        }
    }
    return false;
}

std::int64_t DataRecords(const std::string& text, bool intelHex) {
    std::int64_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (intelHex ? line.compare(7, 2, "00") == 0
                     : (line[1] == '1' || line[1] == '2' || line[1] == '3')) {
            ++n;
        }
    }
    return n;
}

// The SUM values computed plainly, apart from the program's own code.
std::string ExpectedSumFile(const BufferArea& image, const SaveCase& c) {
    unsigned bytes = 0;
    unsigned words = 0;
    for (std::int64_t a = c.first; a <= c.last; ++a) {
        const unsigned b = *image.At(a);
        bytes += b;
        words += (a % 2 == 0) ? b << 8 : b;
    }
    std::string value;
    switch (c.method) {
    case SumMethod::Sum8_8:
        value = HexDigits(bytes & 0xFF, 2);
        break;
    case SumMethod::Sum8_16:
        value = HexDigits(bytes & 0xFFFF, 4);
        break;
    case SumMethod::Sum16_16:
        value = HexDigits(words & 0xFFFF, 4);
        break;
    }
    return test::SRecordLine(3, 0, value) + "\r\nS3060000000001F8\r\nS70500000000FA\r\n";
}

// One case: the source image with its save range, and a directory.
struct Trial {
    Trial(const SaveCase& saveCase, Generator& gen) : c(saveCase) {
        source.Buffer = test::MakeImage(c.imageFirst, c.imageLast);
        gen.Fill(source.Buffer);
        source.SaveFirstAddr = c.first;
        source.SaveLastAddr = c.last;
        source.SaveRecordLength = c.recordLength;
    }

    // Writes with write, loads the file back into a fresh image through
    // windowFirst..the image's end, and checks that exactly the range came
    // back. The fresh image holds the complement of the source, so that a
    // byte the load should not have touched shows whatever was written.
    void RoundTrip(void (*write)(SharedState&, MessageSink&, const std::string&),
                   const char* fileName, std::int64_t windowFirst) {
        const std::string path = dir.file(fileName);
        test::RecordingSink writeSink{&source};
        write(source, writeSink, path);
        ASSERT_TRUE(writeSink.empty()) << DescribeMessage(writeSink.messages.front());

        SharedState loaded;
        loaded.Buffer = test::MakeImage(c.imageFirst, c.imageLast);
        for (std::int64_t a = c.imageFirst; a <= c.imageLast; ++a) {
            *loaded.Buffer.At(a) = static_cast<std::uint8_t>(~*source.Buffer.At(a));
        }
        loaded.LoadFilePath = path;
        test::RecordingSink loadSink{&loaded};
        LoadObjectFile(loaded, loadSink, windowFirst, c.imageLast, fileName);
        ASSERT_TRUE(loadSink.empty()) << DescribeMessage(loadSink.messages.front());
        ASSERT_EQ(loaded.ErrorFlag, kErrorNone);

        for (std::int64_t a = c.imageFirst; a <= c.imageLast; ++a) {
            const std::uint8_t s = *source.Buffer.At(a);
            const bool saved = c.first <= a && a <= c.last;
            ASSERT_EQ(int{*loaded.Buffer.At(a)},
                      saved ? int{s} : int{static_cast<std::uint8_t>(~s)})
                << (saved ? "saved" : "unsaved") << " byte at " << std::hex << a;
        }
    }

    const SaveCase c;
    SharedState source;
    test::TempDir dir;
};

TEST(WriteLoadPropertyTest, EveryWriterRoundTripsRandomRanges) {
    Generator gen;
    const int cases = CaseCount();
    int countLimitCases = 0;
    for (int i = 0; i < cases; ++i) {
        Trial t(gen.Next(), gen);
        const SaveCase& c = t.c;
        SharedState& s = t.source;
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.Describe());

        t.RoundTrip(WriteHexFile, "out.hex", c.imageFirst);
        t.RoundTrip(WriteBinFile, "out.bin", c.first);
        const std::int64_t records = (c.last - c.first) / c.recordLength + 1;
        EXPECT_EQ(DataRecords(test::ReadFileBytes(t.dir.file("out.hex")), true), records);

        // "Record Length Error!" exactly when some record's count would pass
        // FF; the file is then not written at all.
        if (SRecordCountExceeded(c)) {
            ++countLimitCases;
            test::RecordingSink sink{&s};
            WriteSRecordFile(s, sink, t.dir.file("out.s"));
            ASSERT_EQ(sink.messages.size(), 1U);
            EXPECT_EQ(sink.only().kind, MessageKind::RecordLengthError);
            EXPECT_EQ(sink.only().text, "Record Length Error!");
            EXPECT_EQ(s.ErrorFlag, kErrorSet);
            EXPECT_FALSE(std::filesystem::exists(t.dir.file("out.s")));
            s.ErrorFlag = kErrorNone;
        } else {
            t.RoundTrip(WriteSRecordFile, "out.s", c.imageFirst);
            EXPECT_EQ(DataRecords(test::ReadFileBytes(t.dir.file("out.s")), false), records);
        }

        test::RecordingSink sumSink{&s};
        WriteSumFile(s, sumSink, t.dir.file("out.ysm"), c.method);
        EXPECT_TRUE(sumSink.empty());
        EXPECT_EQ(test::ReadFileBytes(t.dir.file("out.ysm")), ExpectedSumFile(s.Buffer, c));
        if (testing::Test::HasFailure()) {
            return; // the first failing case says enough
        }
    }
    // The generator must actually reach the S-record count limit.
    EXPECT_GT(countLimitCases, cases / 20);
    RecordProperty("cases", cases);
}

} // namespace
} // namespace quillon
