/*
 * Computes the sum of the saved range by the chosen method and writes it as the first of three
 * S-record lines, followed by two fixed ones. The text goes through SafeFile, which must be opened
 * before the first Write and puts the file in place at the commit.
 */
#include "records/HexEncode.h"
#include "records/RecordChecksum.h"
#include "save/SafeFile.h"
#include "save/Writers.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

namespace {

constexpr std::string_view kMarkerRecord = "S3060000000001F8\r\n";
constexpr std::string_view kEndRecord = "S70500000000FA\r\n";

// An S3 record at address 0 holding the value in valueBytes bytes.
std::string SumRecord(std::uint16_t value, int valueBytes) {
    constexpr int kAddressBytes = 4;
    const auto count = static_cast<std::uint8_t>(kAddressBytes + valueBytes + 1);
    // S3 and the count take 4 characters, each counted byte 2 and the line end 2: a one-byte value
    // gives 4 + 12 + 2 = 18.
    std::string line(4 + 2 * (kAddressBytes + valueBytes + 1) + 2, '\0');
    char* p = line.data();
    *p++ = 'S';
    *p++ = '3';
    std::uint32_t sum = count;
    p = PutHexByte(p, count);
    p = PutHexBigEndian(p, 0, kAddressBytes, sum);
    p = PutHexBigEndian(p, value, valueBytes, sum);
    PutLineEnd(PutHexByte(p, SRecordChecksumOfSum(sum)));
    return line;
}

std::string SumLine(const SumValues& sums, SumMethod method) {
    switch (method) {
    case SumMethod::Sum8_8:
        return SumRecord(sums.Sum8_8, 1);
    case SumMethod::Sum8_16:
        return SumRecord(sums.Sum8_16, 2);
    case SumMethod::Sum16_16:
        return SumRecord(sums.Sum16_16, 2);
    }
    return {};
}

} // namespace

void WriteSumFile(SharedState& state, MessageSink& sink, const std::string& filePath,
                  SumMethod method) {
    SafeFile out(filePath);
    if (!OpenOrReport(out, state, sink, filePath)) {
        return;
    }
    const SumValues sums = ComputeSums(state.Buffer, state.SaveFirstAddr, state.SaveLastAddr);
    // Nothing is checked after each Write: a failure is kept in out and comes to light at the
    // commit.
    out.Write(SumLine(sums, method));
    out.Write(kMarkerRecord);
    out.Write(kEndRecord);
    CommitOrReport(out, state, sink, filePath);
}

} // namespace quillon
