#include "formats/HexEncode.h"
#include "formats/RecordChecksum.h"
#include "formats/RecordSpans.h"
#include "formats/SafeFile.h"
#include "formats/Writers.h"

#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

constexpr std::uint8_t kTypeData = 0x00;
constexpr std::uint8_t kTypeSegmentAddress = 0x02;
constexpr std::uint8_t kTypeLinearAddress = 0x04;
constexpr std::uint8_t kAddressRecordCount = 2;
constexpr std::int64_t kBlockSize = 0x10000;
// Blocks 1..15 lie within the 1 MiB a segment base (segment x 16) reaches.
constexpr std::int64_t kFirstLinearBlock = 16;
constexpr std::int64_t kMaxRecordLength = 0xFF; // the count field has two digits
constexpr std::string_view kEndRecord = ":00000001FF\r\n";
// ":" count(2) address(4) type(2) data checksum(2) CR LF
constexpr std::size_t kRecordOverhead = 1 + 2 + 4 + 2 + 2 + 2;

char* PutRecordHead(char* out, std::uint8_t count, std::uint16_t address, std::uint8_t type,
                    std::uint32_t& sum) {
    *out++ = ':';
    sum += count + type;
    out = PutHexByte(out, count);
    out = PutHexBigEndian(out, address, 2, sum);
    return PutHexByte(out, type);
}

char* PutRecordTail(char* out, std::uint32_t sum) {
    return PutLineEnd(PutHexByte(out, IntelHexChecksumOfSum(sum)));
}

// Type 02 and 04 records replace the address base rather than add to it, so
// one record per block is enough and the two kinds never need combining.
void PutBlockRecord(SafeFile& out, std::int64_t block) {
    const bool segment = block < kFirstLinearBlock;
    const auto base = static_cast<std::uint16_t>(segment ? block << 12 : block);
    char* const start = out.Reserve(kRecordOverhead + kAddressRecordCount);
    std::uint32_t sum = 0;
    char* p = PutRecordHead(start, kAddressRecordCount, 0,
                            segment ? kTypeSegmentAddress : kTypeLinearAddress, sum);
    p = PutHexBigEndian(p, base, 2, sum);
    p = PutRecordTail(p, sum);
    out.Advance(static_cast<std::size_t>(p - start));
}

void PutDataRecord(SafeFile& out, std::int64_t address, const std::uint8_t* bytes,
                   std::size_t count) {
    char* const start = out.Reserve(kRecordOverhead + 2 * count);
    std::uint32_t sum = 0;
    char* p = PutRecordHead(start, static_cast<std::uint8_t>(count),
                            static_cast<std::uint16_t>(address % kBlockSize), kTypeData, sum);
    p = PutHexBytes(p, bytes, count, sum);
    p = PutRecordTail(p, sum);
    out.Advance(static_cast<std::size_t>(p - start));
}

} // namespace

void WriteHexFile(SharedState& state, MessageSink& sink, const std::string& filePath) {
    const std::int64_t recordLength = state.SaveRecordLength;
    if (recordLength < 1 || recordLength > kMaxRecordLength) {
        sink.Show(MakeMessage(MessageKind::HexRecordLength));
        state.ErrorFlag = kErrorSet;
        return;
    }
    SafeFile out(filePath);
    if (!OpenOrReport(out, state, sink, filePath)) {
        return;
    }

    const std::int64_t first = state.SaveFirstAddr;
    const std::int64_t last = state.SaveLastAddr;
    std::int64_t block = first / kBlockSize;
    if (block != 0) {
        PutBlockRecord(out, block);
    }
    // A record is never split at a block boundary: it keeps the low 16 bits
    // of its first address, and the next block's record comes before the
    // first record that starts in that block. Records are at most FF bytes
    // apart, so no block is ever skipped.
    ForEachRecordSpan(
        first, last, recordLength, [&] { return out.ok(); },
        [&](std::int64_t address, std::int64_t count) {
            if (address / kBlockSize == block + 1) {
                ++block;
                PutBlockRecord(out, block);
            }
            PutDataRecord(out, address, state.Buffer.At(address), static_cast<std::size_t>(count));
        });
    out.Write(kEndRecord);
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
