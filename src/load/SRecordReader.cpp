#include "load/SRecordReader.h"

#include "load/RecordLines.h"
#include "records/CommonRecordsAvx2.h"
#include "records/SRecordCodec.h"

#include <cstring>

namespace quillon {

void PlaceSRecord(LoadContext& c, int kind, std::string_view line) {
    srec::Fields f;
    if (const LineDefect d = srec::DecodeHead(kind, line, f)) {
        c.FormatError(d);
        return;
    }
    const Landing landing = c.placement.LocateNoting(f.address, f.dataCount);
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
// Places the S-records of kind Kind and 16 * Blocks data bytes from p on,
// as long as they come one after the other in the common shape, as
// PlaceSRecord would; line is the number of the line before p. Returns where
// the first line that is not one starts, and the number of the line before
// it. Not inlined, so that nothing but the loop's own values competes for
// registers.
template <int Kind, int Blocks>
[[gnu::noinline]] QUILLON_AVX2 common_records::Run
PlaceCommonRun(RecordPlacement& placement, const char* p, const char* end, std::int64_t line) {
    // Locals apart from the data, which the placement may pass on: nothing
    // written into the image can then be taken to change them.
    std::uint32_t address = 0;
    alignas(16) std::uint8_t data[16 * common_records::kMaxBlocks];
    while (const char* next =
               common_records::DecodeSRecordLine<Kind, Blocks>(p, end, address, data)) {
        ++line;
        constexpr std::int64_t kBytes = std::int64_t{16} * Blocks;
        if (std::uint8_t* to = placement.ExtendRun(address, kBytes, line)) {
            std::memcpy(to, data, kBytes);
        } else {
            const Landing landing = placement.LocateNoting(address, kBytes);
            if (!landing.outside) {
                placement.Put(landing, data, line);
            }
        }
        p = next;
    }
    return {p, line};
}

template <int Kind>
QUILLON_AVX2 common_records::Run PlaceCommonRuns(RecordPlacement& placement, int count,
                                                 const char* p, const char* end,
                                                 std::int64_t line) {
    switch (count - Kind - 2) {
    case 16:
        return PlaceCommonRun<Kind, 1>(placement, p, end, line);
    case 32:
        return PlaceCommonRun<Kind, 2>(placement, p, end, line);
    default:
        return {p, line};
    }
}

// Takes the S-records of the common shape that come next straight from the
// buffer; false when the next line is not one.
QUILLON_AVX2 bool TakeCommonRecords(LoadContext& c, LineReader& lines) {
    const char* p = nullptr;
    const char* end = nullptr;
    lines.Ahead(p, end);
    if (end - p < common_records::kSRecordReach<1>) {
        return true; // too near the end of what is buffered to tell
    }
    const std::int64_t before = lines.lineNumber();
    const int count = HexPair(p + srec::kCountAt);
    common_records::Run run{p, before};
    if (p[0] == 'S') {
        switch (p[srec::kTypeAt]) {
        case '1':
            run = PlaceCommonRuns<1>(c.placement, count, p, end, before);
            break;
        case '2':
            run = PlaceCommonRuns<2>(c.placement, count, p, end, before);
            break;
        case '3':
            run = PlaceCommonRuns<3>(c.placement, count, p, end, before);
            break;
        default:
            break;
        }
    }
    lines.Took(run.next, run.line - before);
    return run.line > before;
}
#endif

} // namespace

void ReadSRecords(LoadContext& c, LineReader& lines) {
    const auto takeCommon = [&] {
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            return TakeCommonRecords(c, lines);
        }
#endif
        return true;
    };
    ForEachRecordLine(c, lines, takeCommon, [&](std::string_view line) {
        const srec::LineType type = srec::TypeOf(line);
        if (type.defect) {
            c.FormatError(type.defect);
            return false;
        }
        if (type.kind != 0) {
            PlaceSRecord(c, type.kind, line);
        } else if (!c.damageTold) {
            c.SkippedDamaged(c.line, srec::SkippedDamage(line));
        }
        return !c.failed;
    });
}

} // namespace quillon
