#include "formats/IntelHexReader.h"

#include "formats/IntelHexCodec.h"
#include "formats/RecordLines.h"

namespace quillon {

namespace {

// The HEX reader shows its message before it sets ErrorFlag.
constexpr bool kFlagFirst = false;

bool Refuse(LoadContext& c, const LineDefect& defect) {
    c.FormatError(defect, kFlagFirst);
    return false;
}

bool ChecksumHolds(LoadContext& c, const ihex::Fields& f) {
    if (f.ChecksumHolds()) {
        return true;
    }
    c.SumError(f.expected, f.checksum, kFlagFirst);
    return false;
}

} // namespace

void ReadIntelHex(LoadContext& c, LineReader& lines, std::int64_t base) {
    // 02 and 04 records replace the base rather than add to it: the two
    // kinds never combine. The base is set before the record's checksum is
    // tested.
    ForEachRecordLine(c, lines, [&](std::string_view line) {
        ihex::Fields f;
        if (const LineDefect d = ihex::DecodeHead(line, f)) {
            return Refuse(c, d);
        }
        switch (f.type) {
        case ihex::RecordType::Skipped:
            return true;
        case ihex::RecordType::ExtendedSegment:
            base = std::int64_t{f.value} * 16;
            return ChecksumHolds(c, f);
        case ihex::RecordType::ExtendedLinear:
            base = std::int64_t{f.value} * 65536;
            return ChecksumHolds(c, f);
        case ihex::RecordType::Data: {
            const Landing landing = c.placement.Locate(base + f.address, f.count);
            if (landing.outside) {
                return true; // records outside the window cost only their length test
            }
            std::uint8_t data[ihex::kMaxData + 1];
            if (const LineDefect d = ihex::DecodeData(line, f, data)) {
                return Refuse(c, d);
            }
            // Placed before the checksum test: the bytes stay when it fails.
            c.placement.Put(landing, data, c.line);
            return ChecksumHolds(c, f);
        }
        }
        return true;
    });
}

} // namespace quillon
