#include "records/HexEncode.h"
#include "records/IntelHexCodec.h"
#include "save/RecordBlocks.h"
#include "save/SafeFile.h"
#include "save/Writers.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

constexpr std::size_t kAddressRecordCount = 2;
constexpr std::int64_t kBlockSize = 0x10000;
// Blocks 1..15 lie within the 1 MiB a segment base (segment x 16) reaches.
constexpr std::int64_t kFirstLinearBlock = 16;
constexpr std::int64_t kMaxRecordLength = 0xFF; // the count field has two digits
constexpr std::string_view kEndRecord = ":00000001FF\r\n";
// A record with its CR LF.
constexpr std::size_t kRecordOverhead = ihex::kRecordOverhead + 2;

// Type 02 and 04 records replace the address base rather than add to it, so
// one record per block is enough and the two kinds never need combining.
char* PutBlockRecord(char* out, std::int64_t block) {
    const bool segment = block < kFirstLinearBlock;
    const auto base = static_cast<std::uint16_t>(segment ? block << 12 : block);
    const std::uint8_t value[kAddressRecordCount] = {static_cast<std::uint8_t>(base >> 8),
                                                     static_cast<std::uint8_t>(base)};
    return PutLineEnd(
        ihex::EncodeRecord(out, segment ? ihex::kTypeSegmentAddress : ihex::kTypeLinearAddress, 0,
                           value, kAddressRecordCount));
}

char* PutDataRecord(char* out, std::int64_t address, const std::uint8_t* bytes, std::size_t count) {
    return PutLineEnd(ihex::EncodeRecord(
        out, ihex::kTypeData, static_cast<std::uint16_t>(address % kBlockSize), bytes, count));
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
