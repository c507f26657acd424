#include "base/AddressText.h"
#include "records/HexEncode.h"
#include "records/SRecordCodec.h"
#include "save/RecordBlocks.h"
#include "save/SafeFile.h"
#include "save/Writers.h"

#include <algorithm>
#include <cstdint>
#include <string>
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

// The address bytes of a record of the range that would need a count above
// FF, 0 when none would. Every record but the last is full, and the address
// width only grows along the range, so the last full record and the last
// record are the only ones to check; doing it before anything is written
// keeps the old file when a record cannot be written.
int RecordTooLong(std::int64_t first, std::int64_t last, std::int64_t recordLength) {
    const std::int64_t size = last - first + 1;
    const std::int64_t records = (size - 1) / recordLength + 1;
    const std::int64_t lastStart = first + (records - 1) * recordLength;
    if (records > 1 && RecordCount(lastStart - recordLength, recordLength) > kMaxCount) {
        return AddressBytes(lastStart - recordLength);
    }
    if (RecordCount(lastStart, last - lastStart + 1) > kMaxCount) {
        return AddressBytes(lastStart);
    }
    return 0;
}

// "S2 records hold at most FB bytes": the record type's largest length.
std::string LongestRecordText(int addressBytes) {
    return "S" + std::to_string(addressBytes - 1) + " records hold at most " +
           HexDigits(static_cast<std::uint64_t>(kMaxCount - addressBytes - 1), 2) + " bytes";
}

char* PutDataRecord(char* out, std::int64_t address, const std::uint8_t* bytes, std::size_t count) {
    return PutLineEnd(srec::EncodeRecord(out, AddressBytes(address),
                                         static_cast<std::uint32_t>(address), bytes, count));
}

// Records [r0, r1) of the range: all full but the last, which ends with it.
char* PutSRecords(const SharedState& state, std::int64_t r0, std::int64_t r1, char* out) {
    const std::int64_t first = state.SaveFirstAddr;
    const std::int64_t length = state.SaveRecordLength;
    for (std::int64_t r = r0; r < r1; ++r) {
        const std::int64_t address = first + r * length;
        const std::int64_t count = std::min(length, state.SaveLastAddr - address + 1);
        out =
            PutDataRecord(out, address, state.Buffer.At(address), static_cast<std::size_t>(count));
    }
    return out;
}

#if defined(QUILLON_HAVE_AVX2_PATHS)
QUILLON_AVX2_CLONE char* PutSRecordsAvx2(const SharedState& state, std::int64_t r0, std::int64_t r1,
                                         char* out) {
    return PutSRecords(state, r0, r1, out);
}
#endif

} // namespace

RecordText SRecordText(const SharedState& state) {
    RecordText text;
    text.records = (state.SaveLastAddr - state.SaveFirstAddr) / state.SaveRecordLength + 1;
    text.maxRecordBytes = kRecordOverhead + 2 * static_cast<std::size_t>(state.SaveRecordLength);
    text.format = [&state](std::int64_t r0, std::int64_t r1, char* out) {
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            return PutSRecordsAvx2(state, r0, r1, out);
        }
#endif
        return PutSRecords(state, r0, r1, out);
    };
    return text;
}

void WriteSRecordFile(SharedState& state, MessageSink& sink, const std::string& filePath) {
    state.ErrorFlag = kErrorNone;
    const std::int64_t recordLength = state.SaveRecordLength;
    const std::int64_t first = state.SaveFirstAddr;
    const std::int64_t last = state.SaveLastAddr;
    const int tooLong = recordLength < 1 ? 0 : RecordTooLong(first, last, recordLength);
    if (recordLength < 1 || tooLong != 0) {
        sink.Show(MakeMessage(MessageKind::RecordLengthError, filePath, 0,
                              tooLong != 0 ? LongestRecordText(tooLong) : std::string()));
        state.ErrorFlag = kErrorSet;
        return;
    }
    SafeFile out(filePath);
    if (!OpenOrReport(out, state, sink, filePath)) {
        return;
    }
    WriteRecordText(out, SRecordText(state));
    // The end record carries address 0 whatever types came before it.
    out.Write(kEndRecord);
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
