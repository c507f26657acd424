#include "load/IntelHexReader.h"

#include "load/RecordLines.h"
#include "records/CommonRecordsAvx2.h"
#include "records/IntelHexCodec.h"

#include <cstring>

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

#if defined(QUILLON_HAVE_AVX2_PATHS)
// Places the data records of 16 * Blocks bytes from p on, as long as they
// come one after the other in the common shape, as the general path below
// would; line is the number of the line before p. Returns where the first
// line that is not one starts, and the number of the line before it. Not
// inlined, so that nothing but the loop's own values competes for registers.
template <int Blocks>
[[gnu::noinline]] QUILLON_AVX2 common_records::Run
PlaceCommonRun(RecordPlacement& placement, std::int64_t base, const char* p, const char* end,
               std::int64_t line) {
    // Locals apart from the data, which the placement may pass on: nothing
    // written into the image can then be taken to change them.
    std::uint32_t address = 0;
    alignas(16) std::uint8_t data[16 * common_records::kMaxBlocks];
    while (const char* next = common_records::DecodeHexLine<Blocks>(p, end, address, data)) {
        ++line;
        constexpr std::int64_t kBytes = std::int64_t{16} * Blocks;
        if (std::uint8_t* to = placement.ExtendRun(base + address, kBytes, line)) {
            std::memcpy(to, data, kBytes);
        } else {
            const Landing landing = placement.LocateNoting(base + address, kBytes);
            if (!landing.outside) {
                placement.Put(landing, data, line);
            }
        }
        p = next;
    }
    return {p, line};
}

// Takes the data records of the common shape that come next straight from
// the buffer; false when the next line is not one.
QUILLON_AVX2 bool TakeCommonRecords(LoadContext& c, LineReader& lines, std::int64_t base) {
    const char* p = nullptr;
    const char* end = nullptr;
    lines.Ahead(p, end);
    if (end - p < common_records::kHexReach<1>) {
        return true; // too near the end of what is buffered to tell
    }
    common_records::Run run;
    switch (HexPair(p + ihex::kCountAt)) {
    case 0x10:
        run = PlaceCommonRun<1>(c.placement, base, p, end, lines.lineNumber());
        break;
    case 0x20:
        run = PlaceCommonRun<2>(c.placement, base, p, end, lines.lineNumber());
        break;
    default:
        return false;
    }
    const std::int64_t taken = run.line - lines.lineNumber();
    lines.Took(run.next, taken);
    return taken > 0;
}
#endif

} // namespace

void ReadIntelHex(LoadContext& c, LineReader& lines, std::int64_t base) {
    // 02 and 04 records replace the base rather than add to it: the two
    // kinds never combine. The base is set before the record's checksum is
    // tested.
    const auto takeCommon = [&] {
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            return TakeCommonRecords(c, lines, base);
        }
#endif
        return true;
    };
    ForEachRecordLine(c, lines, takeCommon, [&](std::string_view line) {
        ihex::Fields f;
        if (const LineDefect d = ihex::DecodeHead(line, f)) {
            return Refuse(c, d);
        }
        if (!c.damageTold && f.type != ihex::RecordType::Data) {
            c.SkippedDamaged(c.line, ihex::SkippedDamage(line, f));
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
            const Landing landing = c.placement.LocateNoting(base + f.address, f.count);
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
