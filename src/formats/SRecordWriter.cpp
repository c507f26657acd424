#include "formats/HexEncode.h"
#include "formats/RecordSpans.h"
#include "formats/SRecordCodec.h"
#include "formats/SafeFile.h"
#include "formats/Writers.h"

#include <cstdint>
#include <string_view>

namespace quillon {

namespace {

constexpr std::int64_t kMaxCount = 0xFF;
constexpr std::int64_t kMaxS1Address = 0xFFFF;
constexpr std::int64_t kMaxS2Address = 0xFFFFFF;
constexpr std::string_view kEndRecord = "S9030000FC\r\n";
// "S" type count(2) address(up to 8) data checksum(2) CR LF
constexpr std::size_t kRecordOverhead = 2 + 2 + 8 + 2 + 2;

// The address width, and with it the type (S1, S2, S3), follows each record's
// own start address, so one file may move from S1 to S2 to S3.
int AddressBytes(std::int64_t address) {
    if (address <= kMaxS1Address) {
        return 2;
    }
    return address <= kMaxS2Address ? 3 : 4;
}

// The count field: address bytes, data bytes and the checksum byte.
std::int64_t RecordCount(std::int64_t address, std::int64_t dataBytes) {
    return AddressBytes(address) + dataBytes + 1;
}

// Whether some record of the range would need a count above FF. Every record
// but the last is full, and the address width only grows along the range, so
// the last full record and the last record are the only ones to check; doing
// it before anything is written keeps the old file when a record cannot be
// written.
bool RecordTooLong(std::int64_t first, std::int64_t last, std::int64_t recordLength) {
    const std::int64_t size = last - first + 1;
    const std::int64_t records = (size - 1) / recordLength + 1;
    const std::int64_t lastStart = first + (records - 1) * recordLength;
    if (RecordCount(lastStart, last - lastStart + 1) > kMaxCount) {
        return true;
    }
    return records > 1 && RecordCount(lastStart - recordLength, recordLength) > kMaxCount;
}

void PutDataRecord(SafeFile& out, std::int64_t address, const std::uint8_t* bytes,
                   std::size_t count) {
    char* const start = out.Reserve(kRecordOverhead + 2 * count);
    char* p = srec::EncodeRecord(start, AddressBytes(address), static_cast<std::uint32_t>(address),
                                 bytes, count);
    p = PutLineEnd(p);
    out.Advance(static_cast<std::size_t>(p - start));
}

} // namespace

void WriteSRecordFile(SharedState& state, MessageSink& sink, const std::string& filePath) {
    state.ErrorFlag = kErrorNone;
    const std::int64_t recordLength = state.SaveRecordLength;
    const std::int64_t first = state.SaveFirstAddr;
    const std::int64_t last = state.SaveLastAddr;
    if (recordLength < 1 || RecordTooLong(first, last, recordLength)) {
        sink.Show(MakeMessage(MessageKind::RecordLengthError));
        state.ErrorFlag = kErrorSet;
        return;
    }
    SafeFile out(filePath);
    if (!OpenOrReport(out, state, sink, filePath)) {
        return;
    }
    ForEachRecordSpan(
        first, last, recordLength, [&] { return out.ok(); },
        [&](std::int64_t address, std::int64_t count) {
            PutDataRecord(out, address, state.Buffer.At(address), static_cast<std::size_t>(count));
        });
    // The end record carries address 0 whatever types came before it.
    out.Write(kEndRecord);
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
