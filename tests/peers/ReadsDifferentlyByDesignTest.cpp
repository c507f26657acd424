// Where this program reads Intel HEX differently from a peer on purpose.
// Each test shows both readings of the same small file, so that the
// difference stays a stated one.
#include "image/SharedState.h"
#include "load/ObjectFileLoader.h"
#include "peers/PeerTools.h"
#include "save/Writers.h"
#include "support/LoaderFixture.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon::test {
namespace {

const std::string kData = "00112233445566778899AABBCCDDEEFF";

std::string Bytes(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// A type 02 record sets a base here, and a record's bytes run on past the
// end of its 64 KiB block to the next addresses. srec_cat takes the
// segment strictly: the offset wraps within the segment, and the bytes past
// FFFF land at its start.
TEST(ReadsDifferentlyByDesign, SrecCatWrapsARecordAcross64KiBWithinItsSegment) {
    QUILLON_REQUIRE_SRECORD();
    TempDir dir;
    const std::string path =
        dir.write("wrap.hex", IntelHexLine(2, 0, "1000") + "\r\n" + IntelHexLine(0, 0xFFF8, kData) +
                                  "\r\n:00000001FF\r\n");

    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0x10000, 0x2FFFF));
    state.LoadFilePath = path;
    RecordingSink sink;
    LoadObjectFile(state, sink, 0x10000, 0x2FFFF, "wrap.hex");
    ASSERT_TRUE(sink.empty());
    EXPECT_EQ(ImageBytes(state.Buffer, 0x1FFF8, 0x20007), Bytes(kData));
    EXPECT_EQ(ImageBytes(state.Buffer, 0x10000, 0x10007), std::string(8, '\xFF'));

    std::string error;
    const auto peer = SrecCatWindow(path, kSrecIntel, 0x10000, 0x2FFFF, error);
    ASSERT_TRUE(peer) << error;
    EXPECT_EQ(peer->substr(0xFFF8, 8), Bytes(kData.substr(0, 16)));
    EXPECT_EQ(peer->substr(0, 8), Bytes(kData.substr(16)));
    EXPECT_EQ(peer->substr(0x10000, 8), std::string(8, '\xFF'));
}

// Our writer sets the base with 02 records up to 1 MiB and with 04 records
// from there on, each replacing the last. objcopy keeps both bases and adds
// them, so it puts the data above 1 MiB another F0000 higher.
TEST(ReadsDifferentlyByDesign, ObjcopyAddsTheBasesOfType02And04Records) {
    if (!OnPath("objcopy")) {
        GTEST_SKIP() << "objcopy (package binutils) is not on PATH";
    }
    TempDir dir;
    SharedState state;
    ASSERT_TRUE(CreateImage(state.Buffer, 0xF0000, 0x10FFFF));
    for (int i = 0; i < 32; ++i) {
        *state.Buffer.At(0xFFFF0 + i) = static_cast<std::uint8_t>(i);
    }
    state.SaveFirstAddr = 0xFFFF0;
    state.SaveLastAddr = 0x10000F;
    state.SaveRecordLength = 0x10;
    const std::string path = dir.file("across.hex");
    RecordingSink sink;
    WriteHexFile(state, sink, path);
    ASSERT_TRUE(sink.empty());
    // :02000002F0000C, a record at FFF0, :020000040010EA, a record at 0000
    EXPECT_NE(ReadFileBytes(path).find(":020000040010EA"), std::string::npos);

    SharedState loaded;
    ASSERT_TRUE(CreateImage(loaded.Buffer, 0xF0000, 0x10FFFF));
    loaded.LoadFilePath = path;
    LoadObjectFile(loaded, sink, 0xF0000, 0x10FFFF, "across.hex");
    ASSERT_TRUE(sink.empty());
    EXPECT_EQ(ImageBytes(loaded.Buffer, 0xFFFF0, 0x10000F),
              ImageBytes(state.Buffer, 0xFFFF0, 0x10000F));

    const std::string bin = dir.file("objcopy.bin");
    const ProcessResult r =
        RunProcess({"objcopy", "--gap-fill", "0xFF", "-I", "ihex", "-O", "binary", path, bin});
    ASSERT_EQ(r.status, 0) << r.err;
    // objcopy's binary starts at the lowest address, FFFF0.
    const std::string peer = ReadFileBytes(bin);
    ASSERT_EQ(peer.size(), 0x1F0010U - 0xFFFF0U);
    EXPECT_EQ(peer.substr(0, 16), ImageBytes(state.Buffer, 0xFFFF0, 0xFFFFF));
    EXPECT_EQ(peer.substr(0x10, 16), std::string(16, '\xFF')); // nothing at 100000
    EXPECT_EQ(peer.substr(0x1F0000 - 0xFFFF0), ImageBytes(state.Buffer, 0x100000, 0x10000F));
}

} // namespace
} // namespace quillon::test
