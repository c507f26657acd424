#include "formats/HexEncode.h"
#include "formats/IntelHexCodec.h"
#include "formats/RecordSpans.h"
#include "formats/SafeFile.h"
#include "formats/Writers.h"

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
void PutBlockRecord(SafeFile& out, std::int64_t block) {
    const bool segment = block < kFirstLinearBlock;
    const auto base = static_cast<std::uint16_t>(segment ? block << 12 : block);
    const std::uint8_t value[kAddressRecordCount] = {static_cast<std::uint8_t>(base >> 8),
                                                     static_cast<std::uint8_t>(base)};
    char* const start = out.Reserve(kRecordOverhead + 2 * kAddressRecordCount);
    char* p =
        ihex::EncodeRecord(start, segment ? ihex::kTypeSegmentAddress : ihex::kTypeLinearAddress, 0,
                           value, kAddressRecordCount);
    p = PutLineEnd(p);
    out.Advance(static_cast<std::size_t>(p - start));
}

void PutDataRecord(SafeFile& out, std::int64_t address, const std::uint8_t* bytes,
                   std::size_t count) {
    char* const start = out.Reserve(kRecordOverhead + 2 * count);
    char* p = ihex::EncodeRecord(start, ihex::kTypeData,
                                 static_cast<std::uint16_t>(address % kBlockSize), bytes, count);
    p = PutLineEnd(p);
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
