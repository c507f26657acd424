#include "formats/HexEncode.h"
#include "formats/RecordBlocks.h"
#include "formats/RecordChecksum.h"
#include "formats/SafeFile.h"
#include "formats/Writers.h"

#include <algorithm>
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
char* PutBlockRecord(char* out, std::int64_t block) {
    const bool segment = block < kFirstLinearBlock;
    const auto base = static_cast<std::uint16_t>(segment ? block << 12 : block);
    std::uint32_t sum = 0;
    char* p = PutRecordHead(out, kAddressRecordCount, 0,
                            segment ? kTypeSegmentAddress : kTypeLinearAddress, sum);
    p = PutHexBigEndian(p, base, 2, sum);
    return PutRecordTail(p, sum);
}

char* PutDataRecord(char* out, std::int64_t address, const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    char* p = PutRecordHead(out, static_cast<std::uint8_t>(count),
                            static_cast<std::uint16_t>(address % kBlockSize), kTypeData, sum);
    p = PutHexBytes(p, bytes, count, sum);
    return PutRecordTail(p, sum);
}

// Records [r0, r1) of the range, each preceded by the address record of a
// block it opens. A record is never split at a block boundary: it keeps the
// low 16 bits of its first address, and the next block's record comes before
// the first record that starts in that block. Records are at most FF bytes
// apart, so no block is ever skipped, and the block before record r0 is the
// block of record r0 - 1.
char* PutHexRecords(const SharedState& state, std::int64_t r0, std::int64_t r1, char* out) {
    const std::int64_t first = state.SaveFirstAddr;
    const std::int64_t last = state.SaveLastAddr;
    const std::int64_t length = state.SaveRecordLength;
    std::int64_t block = 0;
    if (r0 == 0) {
        block = first / kBlockSize;
        if (block != 0) {
            out = PutBlockRecord(out, block);
        }
    } else {
        block = (first + (r0 - 1) * length) / kBlockSize;
    }
    for (std::int64_t r = r0; r < r1; ++r) {
        const std::int64_t address = first + r * length;
        const std::int64_t count = std::min(length, last - address + 1);
        if (address / kBlockSize == block + 1) {
            ++block;
            out = PutBlockRecord(out, block);
        }
        out =
            PutDataRecord(out, address, state.Buffer.At(address), static_cast<std::size_t>(count));
    }
    return out;
}

#if defined(QUILLON_HAVE_AVX2_PATHS)
QUILLON_AVX2_CLONE char* PutHexRecordsAvx2(const SharedState& state, std::int64_t r0,
                                           std::int64_t r1, char* out) {
    return PutHexRecords(state, r0, r1, out);
}
#endif

} // namespace

RecordText HexRecordText(const SharedState& state) {
    RecordText text;
    text.records = (state.SaveLastAddr - state.SaveFirstAddr) / state.SaveRecordLength + 1;
    // A data record and the address record that may come before it.
    text.maxRecordBytes = 2 * kRecordOverhead + 2 * kAddressRecordCount +
                          2 * static_cast<std::size_t>(state.SaveRecordLength);
    text.format = [&state](std::int64_t r0, std::int64_t r1, char* out) {
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            return PutHexRecordsAvx2(state, r0, r1, out);
        }
#endif
        return PutHexRecords(state, r0, r1, out);
    };
    return text;
}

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

    WriteRecordText(out, HexRecordText(state));
    out.Write(kEndRecord);
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
