#include "formats/SRecordReader.h"

#include "formats/RecordLines.h"
#include "formats/SRecordCodec.h"

namespace quillon {

void PlaceSRecord(LoadContext& c, int kind, std::string_view line) {
    srec::Fields f;
    if (const LineDefect d = srec::DecodeHead(kind, line, f)) {
        c.FormatError(d);
        return;
    }
    const Landing landing = c.placement.Locate(f.address, f.dataCount);
    if (landing.outside) {
        return; // neither placed nor checksummed
    }
    std::uint8_t data[srec::kMaxData + 1];
    if (const LineDefect d = srec::DecodeData(line, f, data)) {
        c.FormatError(d);
        return;
    }
    // Placed before the checksum test: the bytes stay when it fails.
    c.placement.Put(landing, data, c.line);
    if (!f.ChecksumHolds()) {
        c.SumError(f.expected, f.checksum);
    }
}

void ReadSRecords(LoadContext& c, LineReader& lines) {
    ForEachRecordLine(c, lines, [&](std::string_view line) {
        const srec::LineType type = srec::TypeOf(line);
        if (type.defect) {
            c.FormatError(type.defect);
            return false;
        }
        if (type.kind != 0) {
            PlaceSRecord(c, type.kind, line);
        }
        return !c.failed;
    });
}

} // namespace quillon
