#include "steps/StepReplay.h"

#include "load/ObjectFileLoader.h"
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "sums/Checksum.h"
#include "sums/ChecksumStore.h"
#include "sums/FillGaps.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

// 11 22 at 00000010.
constexpr const char* kFirstHex = ":020010001122BB\r\n:00000001FF\r\n";
// 33 44 55 at 00000010: a rebuild of the same file.
constexpr const char* kRebuiltHex = ":0300100033445521\r\n:00000001FF\r\n";
// AA at 00000020, then a line whose checksum is wrong.
constexpr const char* kBrokenHex = ":01002000AA35\r\n:01002100BB00\r\n:00000001FF\r\n";

class Steps : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(state.NewImage(0, 0xFF)); }

    void Load(const std::string& path, std::int64_t first = 0, std::int64_t last = 0xFF,
              std::int64_t offset = 0) {
        state.LoadFilePath = path;
        state.LoadOffset = offset;
        LoadObjectFile(state, sink, first, last, std::filesystem::path(path).filename().string());
        state.ErrorFlag = kErrorNone;
    }
    std::vector<std::uint8_t> Bytes(std::int64_t first, std::int64_t last) const {
        return {state.Buffer.At(first), state.Buffer.At(last) + 1};
    }
    void StoreCrc32(std::int64_t first, std::int64_t last, std::int64_t at) {
        const ChecksumAlgorithm crc = *FindChecksumAlgorithm("CRC-32");
        const std::uint64_t value = ComputeChecksum(state.Buffer, first, last, crc);
        ASSERT_FALSE(StoreChecksum(state, at, value, crc, ByteOrder::LittleEndian, first, last));
    }

    test::TempDir temp;
    SharedState state;
    test::RecordingSink sink;
};

// The workers keep the steps themselves, wherever they are called from.
TEST_F(Steps, WorkersRecordWhatChangedTheImageAndANewImageOrClearStartsAgain) {
    const std::string hex = temp.write("a.hex", kFirstHex);
    Load(hex, 0x10, 0x7F, -0x4);
    Load(temp.file("missing.hex")); // changed nothing: no step
    Load(temp.write("bad.hex", ":0100200"));
    StoreBlock(state, 0xF0, 0x0F, 0x5A);
    FillGaps(state, 0, 0xFF, 0x00);
    const ChecksumAlgorithm crc = *FindChecksumAlgorithm("crc-32c");
    EXPECT_TRUE(StoreChecksum(state, 0x10, 0, crc, ByteOrder::BigEndian, 0x0, 0x10)); // refused
    ASSERT_FALSE(StoreChecksum(state, 0x80, 0x12345678, crc, ByteOrder::BigEndian, 0x0, 0x7F));
    ASSERT_EQ(sink.messages.size(), 2U);

    LoggedChecksumStore stored;
    stored.first = 0x0;
    stored.last = 0x7F;
    stored.algorithm = "CRC-32/ISCSI";
    stored.address = 0x80;
    stored.bigEndian = true;
    const std::vector<LoggedStep> expected{
        LoggedLoad{hex, 0x10, 0x7F, -0x4, ""},
        LoggedBlockStore{0xF0, 0x0F, 0x5A},
        LoggedFillGaps{0, 0xFF, 0x00},
        stored,
    };
    EXPECT_EQ(state.Steps.steps(), expected);
    EXPECT_EQ(state.Steps.first(), 0);
    EXPECT_EQ(state.Steps.last(), 0xFF);

    state.ClearImage();
    EXPECT_TRUE(state.Steps.steps().empty());
    EXPECT_EQ(state.Steps.last(), 0xFF);
    Load(hex);
    ASSERT_TRUE(state.NewImage(0x1000, 0x1FFF));
    EXPECT_TRUE(state.Steps.steps().empty());
    EXPECT_EQ(state.Steps.first(), 0x1000);
}

// A load that fails after placing bytes left them in the image: it is a
// step, so that making the image again gives those bytes too.
TEST_F(Steps, AFailedLoadThatPlacedBytesIsAStep) {
    const std::string bad = temp.write("bad.hex", kBrokenHex);
    Load(bad);
    ASSERT_EQ(sink.messages.size(), 1U);
    EXPECT_EQ(state.Steps.steps(), (std::vector<LoggedStep>{LoggedLoad{bad, 0, 0xFF, 0, ""}}));
}

// The steps again over the files as they are now: the rebuilt file's bytes,
// Fill Gaps around them as they now lie, the checksum of the new bytes.
TEST_F(Steps, ReplayReadsEveryFileAgainAndDoesTheFillsAndStoresOverTheNewBytes) {
    const std::string hex = temp.write("app.hex", kFirstHex);
    Load(hex, 0x00, 0x7F);
    FillGaps(state, 0x00, 0x1F, 0x00);
    StoreCrc32(0x00, 0x1F, 0x40);
    const StepLog before = state.Steps;
    state.LoadFilePath = "the dialog's";
    state.LoadOffset = 7;

    temp.write("app.hex", kRebuiltHex);
    const ReplayOutcome outcome = ReplaySteps(state, sink);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(outcome.total, 3U);
    EXPECT_TRUE(sink.empty());

    SharedState fresh;
    ASSERT_TRUE(fresh.NewImage(0, 0xFF));
    fresh.LoadFilePath = hex;
    LoadObjectFile(fresh, sink, 0x00, 0x7F, "app.hex");
    FillGaps(fresh, 0x00, 0x1F, 0x00);
    const ChecksumAlgorithm crc = *FindChecksumAlgorithm("CRC-32");
    StoreChecksum(fresh, 0x40, ComputeChecksum(fresh.Buffer, 0, 0x1F, crc), crc,
                  ByteOrder::LittleEndian, 0, 0x1F);
    EXPECT_EQ(Bytes(0, 0xFF),
              std::vector<std::uint8_t>(fresh.Buffer.At(0), fresh.Buffer.At(0xFF) + 1));
    EXPECT_EQ(Bytes(0x10, 0x13), (std::vector<std::uint8_t>{0x33, 0x44, 0x55, 0x00}));
    EXPECT_EQ(state.Written.Ranges().size(), fresh.Written.Ranges().size());
    EXPECT_EQ(state.Steps, before);
    EXPECT_EQ(state.LoadFilePath, "the dialog's");
    EXPECT_EQ(state.LoadOffset, 7);
}

// A file that is gone, or broken now, ends the replay at its step with its
// message, and the image stays as it was before the replay, bytes and
// written ranges alike (a build caught half written must not cost the
// image); the image keeps all its steps.
TEST_F(Steps, ReplayStopsAtAFileThatIsGoneOrBrokenAndKeepsTheImageAsItWas) {
    const std::string first = temp.write("first.hex", kFirstHex);
    const std::string second = temp.write("second.hex", ":01003000CC03\r\n:00000001FF\r\n");
    Load(first);
    Load(second);
    StoreBlock(state, 0x80, 0x8F, 0x77);
    const StepLog before = state.Steps;
    const std::vector<std::uint8_t> bytesBefore = Bytes(0, 0xFF);
    const std::size_t rangesBefore = state.Written.Ranges().size();
    state.LoadFilePath = "the dialog's";

    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "gone" : "broken");
        if (remove) {
            std::filesystem::remove(second);
        } else {
            temp.write("second.hex", kBrokenHex);
        }
        sink.messages.clear();
        const ReplayOutcome outcome = ReplaySteps(state, sink);
        EXPECT_FALSE(outcome.complete());
        EXPECT_EQ(outcome.done, 1U);
        EXPECT_EQ(outcome.total, 3U);
        ASSERT_EQ(sink.messages.size(), 1U);
        EXPECT_EQ(sink.messages[0].kind, remove ? MessageKind::ReadError : MessageKind::SumError);
        EXPECT_EQ(sink.messages[0].file, second);
        EXPECT_EQ(Bytes(0, 0xFF), bytesBefore);
        EXPECT_EQ(*state.Buffer.At(0x20), 0xFF) << "the broken file's first line is not in";
        EXPECT_EQ(state.Written.Ranges().size(), rangesBefore);
        EXPECT_EQ(state.Steps, before);
        EXPECT_EQ(state.LoadFilePath, "the dialog's");
        EXPECT_FALSE(state.Failed());
    }

    // Mended, the next replay does every step and takes the new image.
    temp.write("second.hex", ":01003000DDF2\r\n:00000001FF\r\n");
    sink.messages.clear();
    EXPECT_TRUE(ReplaySteps(state, sink).complete());
    EXPECT_EQ(Bytes(0x30, 0x30), std::vector<std::uint8_t>{0xDD});
    EXPECT_EQ(Bytes(0x80, 0x8F), std::vector<std::uint8_t>(16, 0x77));
}

// The patches and a stored digest over a file rebuilt since: made again in
// order, byte for byte as the same steps done afresh over the new file, the
// digest that of the new bytes.
TEST_F(Steps, ReplayDoesEveryPatchAndDigestAgain) {
    const std::string hex = temp.write("app.hex", kFirstHex);
    const auto patch = [&](SharedState& s) {
        ASSERT_FALSE(FillPattern(s, 0x00, 0x7F, std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE}));
        s.LoadFilePath = hex;
        LoadObjectFile(s, sink, 0, 0xFF, "app.hex");
        ASSERT_FALSE(PutBytes(s, 0x80, std::vector<std::uint8_t>{0x01, 0x02}));
        ASSERT_FALSE(PutNumber(s, 0x84, 0x12345678, 4, ByteOrder::BigEndian));
        ASSERT_FALSE(PutString(s, 0x88, "SN 7", true));
        const ChecksumAlgorithm sha = *FindChecksumAlgorithm("SHA-256");
        const std::optional<ChecksumResult> r =
            ComputeChecksumResult(s.Buffer, 0, 0xBF, sha, ByteOrder::LittleEndian);
        ASSERT_TRUE(r);
        ASSERT_FALSE(
            StoreChecksumBytes(s, 0xC0, r->bytes, sha, ByteOrder::LittleEndian, 0, 0xBF));
    };
    patch(state);
    const StepLog before = state.Steps;
    ASSERT_EQ(before.steps().size(), 6U);

    temp.write("app.hex", kRebuiltHex);
    EXPECT_TRUE(ReplaySteps(state, sink).complete());
    EXPECT_TRUE(sink.empty());
    SharedState fresh;
    ASSERT_TRUE(fresh.NewImage(0, 0xFF));
    patch(fresh);
    EXPECT_EQ(Bytes(0, 0xFF),
              std::vector<std::uint8_t>(fresh.Buffer.At(0), fresh.Buffer.At(0xFF) + 1));
    EXPECT_EQ(Bytes(0x10, 0x12), (std::vector<std::uint8_t>{0x33, 0x44, 0x55}));
    EXPECT_EQ(state.Written.BytesWritten(), fresh.Written.BytesWritten());
    EXPECT_EQ(state.Steps, before);
}

} // namespace
} // namespace quillon
