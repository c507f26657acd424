#include "formats/SRecordReader.h"

#include "formats/CommonRecordsAvx2.h"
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

namespace {

#if defined(QUILLON_HAVE_AVX2_PATHS)
// Places the S-records of kind kKind and 16 * kBlocks data bytes from p on,
// as long as they come one after the other in the common shape; returns where
// the first line that is not one starts. line: the number of the line before
// p, counted on.
template <int kKind, int kBlocks>
QUILLON_AVX2 const char* PlaceCommonRun(LoadContext& c, const char* p, const char* end,
                                        std::int64_t& line) {
    RecordPlacement& placement = c.placement;
    common_records::Line r;
    while (common_records::DecodeSRecordLine<kKind, kBlocks>(p, end, r)) {
        ++line;
        const Landing landing = placement.Locate(r.address, 16 * kBlocks);
        if (!landing.outside) {
            placement.Put(landing, r.data, line);
        }
        p = r.next;
    }
    return p;
}

template <int kKind>
QUILLON_AVX2 const char* PlaceCommonRuns(LoadContext& c, int count, const char* p, const char* end,
                                         std::int64_t& line) {
    switch (count - kKind - 2) {
    case 16:
        return PlaceCommonRun<kKind, 1>(c, p, end, line);
    case 32:
        return PlaceCommonRun<kKind, 2>(c, p, end, line);
    default:
        return p;
    }
}

// Takes the S-records of the common shape that come next straight from the
// buffer, placing each as PlaceSRecord would.
QUILLON_AVX2 void TakeCommonRecords(LoadContext& c, LineReader& lines) {
    const char* p = nullptr;
    const char* end = nullptr;
    lines.Ahead(p, end);
    if (end - p < common_records::kSRecordReach<1> || p[0] != 'S') {
        return;
    }
    std::int64_t line = lines.lineNumber();
    const int count = HexPair(p + srec::kCountAt);
    const char* next = p;
    switch (p[srec::kTypeAt]) {
    case '1':
        next = PlaceCommonRuns<1>(c, count, p, end, line);
        break;
    case '2':
        next = PlaceCommonRuns<2>(c, count, p, end, line);
        break;
    case '3':
        next = PlaceCommonRuns<3>(c, count, p, end, line);
        break;
    default:
        return;
    }
    lines.Took(next, line - lines.lineNumber());
}
#endif

} // namespace

void ReadSRecords(LoadContext& c, LineReader& lines) {
    const auto takeCommon = [&] {
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            TakeCommonRecords(c, lines);
        }
#endif
    };
    ForEachRecordLine(c, lines, takeCommon, [&](std::string_view line) {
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
