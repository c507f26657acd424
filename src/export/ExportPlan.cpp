/*
 * Turns the export choices and the image's written ranges into a plan: the files with their paths,
 * base addresses and spans, or the reason for a refusal. Planner checks the choices, then the
 * alignment, then makes the files and last checks them against the format, stopping at the first
 * refusal. Written ranges become offsets from the start of the exported range, pass through the
 * swap and are then split into lanes, the order in which ExportBytes maps the bytes. Spans include
 * both of their ends throughout, hence the many + 1 and - 1.
 */
#include "base/AddressText.h"
#include "export/Exporter.h"
#include "records/DfuSeLayout.h"
#include "save/SafeFile.h"

#include <algorithm>
#include <cstddef>

namespace quillon {

namespace {

constexpr std::int64_t kMaxFileAddress = 0xFFFFFFFF;
// 02 records reach segment FFFF x 16 plus FFFF at most; the export keeps to
// the first 1 MiB, where every reader agrees.
constexpr std::int64_t kSegmentReach = 0x100000;
constexpr std::int64_t kMaxRecordLength = 0xFF;
constexpr std::int64_t kMaxS1Address = 0xFFFF;
constexpr std::int64_t kMaxS2Address = 0xFFFFFF;
// An S0 record's count holds its two address bytes and the checksum too.
constexpr std::size_t kMaxHeaderBytes = 0xFF - 3;
// S6 has three bytes for the count.
constexpr std::int64_t kMaxCountS6 = 0xFFFFFF;
// A binary this large that is mostly padding is worth a word.
constexpr std::int64_t kSparseBinaryBytes = std::int64_t{64} << 20;
constexpr std::int64_t kSparsePercent = 1;

// The lists of lane counts and swap widths do not hold 1, so callers test for that value first.
bool OneOf(int value, const auto& values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string RangeText(std::int64_t first, std::int64_t last) {
    return AddressToHex(first) + "-" + AddressToHex(last);
}

// Sorts spans and joins those that overlap or touch.
void MergeSpans(std::vector<StreamSpan>& spans) {
    // The loop below compares a span only with the last one kept, which is enough once they are in
    // order of lo.
    std::sort(spans.begin(), spans.end(),
              [](const StreamSpan& a, const StreamSpan& b) { return a.lo < b.lo; });
    std::size_t out = 0;
    for (const StreamSpan& s : spans) {
        // Since hi is inclusive, 0-3 and 4-7 touch and become 0-7, while 0-3 and 5-7 stay apart.
        // The max keeps the longer end when s lies inside the span before it.
        if (out > 0 && s.lo <= spans[out - 1].hi + 1) {
            spans[out - 1].hi = std::max(spans[out - 1].hi, s.hi);
        } else {
            // Writing into the vector being read works because out never gets ahead of the element
            // the loop is at.
            spans[out++] = s;
        }
    }
    spans.resize(out);
}

// The written bytes of first..last as offsets from first.
std::vector<StreamSpan> WrittenOffsets(const WrittenRanges& written, std::int64_t first,
                                       std::int64_t last) {
    std::vector<StreamSpan> spans;
    const std::vector<WrittenRange>& ranges = written.Ranges();
    // The loop tests only the upper end, so it relies on starting at a range that reaches first;
    // an earlier one would give a negative hi.
    for (std::size_t i = written.FirstEndingAtOrAfter(first);
         i < ranges.size() && ranges[i].first <= last; ++i) {
        // With first at 08001000, a range 08000F00-080010FF is cut to the offsets 0-FF.
        const std::int64_t lo = std::max(ranges[i].first, first) - first;
        const std::int64_t hi = std::min(ranges[i].last, last) - first;
        if (!spans.empty() && lo == spans.back().hi + 1) {
            spans.back().hi = hi; // ranges of different sources that touch
        } else {
            spans.push_back({lo, hi});
        }
    }
    return spans;
}

// Where the bytes of spans go once every aligned word of width bytes is
// reversed: whole words stay, the bytes of a partly written word move to
// the other end of it.
std::vector<StreamSpan> SwappedSpans(const std::vector<StreamSpan>& spans, std::int64_t width) {
    std::vector<StreamSpan> out;
    // Takes a piece that lies within one word. Position p in the word goes to width - 1 - p, so
    // the two ends change places: with width 4, 4-5 becomes 6-7.
    const auto mirrored = [&](std::int64_t lo, std::int64_t hi) {
        const std::int64_t word = lo / width * width;
        out.push_back({word + width - 1 - (hi - word), word + width - 1 - (lo - word)});
    };
    for (const StreamSpan& s : spans) {
        const std::int64_t firstWord = s.lo / width;
        const std::int64_t lastWord = s.hi / width;
        // A span inside one word is mirrored as it is. The steps below would stretch it to the
        // word's edge.
        if (firstWord == lastWord) {
            mirrored(s.lo, s.hi);
            continue;
        }
        std::int64_t lo = s.lo;
        std::int64_t hi = s.hi;
        // With width 4, the span 2-9 splits into the head 2-3, which moves to 0-1, the whole word
        // 4-7, which stays, and the tail 8-9, which moves to 10-11.
        if (lo % width != 0) {
            mirrored(lo, (firstWord + 1) * width - 1);
            lo = (firstWord + 1) * width;
        }
        if ((hi + 1) % width != 0) {
            mirrored(lastWord * width, hi);
            hi = lastWord * width - 1;
        }
        // Nothing is left between head and tail when the span holds no whole word: 2-5 with width
        // 4 ends here with lo 4 and hi 3.
        if (lo <= hi) {
            out.push_back({lo, hi});
        }
    }
    // Mirroring can change the order of pieces and make them touch. With width 4, the spans 0-0
    // and 2-7 give 3-3, 0-1 and 4-7, which join to 0-1 and 3-7.
    MergeSpans(out);
    return out;
}

// The bytes of spans that lane k of n lanes of width-byte groups holds, as
// offsets into the lane. Lane k takes groups k, k + n, k + 2n, ...: a run of
// the source covers whole groups between its ends, so its share of a lane
// is one run too.
std::vector<StreamSpan> LaneSpans(const std::vector<StreamSpan>& spans, std::int64_t n,
                                  std::int64_t width, std::int64_t k) {
    std::vector<StreamSpan> out;
    for (const StreamSpan& s : spans) {
        const std::int64_t g0 = s.lo / width;
        const std::int64_t g1 = s.hi / width;
        // The first round i whose group i * n + k is not before g0: (g0 - k) / n, rounded up.
        const std::int64_t iLo = g0 <= k ? 0 : (g0 - k + n - 1) / n;
        // Must come before the division below, which rounds towards 0 and would give round 0 to a
        // lane the span does not reach.
        if (g1 < k) {
            continue;
        }
        const std::int64_t iHi = (g1 - k) / n;
        // The span falls between two groups of this lane: groups 5 to 6 of 4 lanes give lane 0 an
        // iLo of 2 and an iHi of 1.
        if (iLo > iHi) {
            continue;
        }
        // A partial group counts only where this lane holds the span's first or last group. With 2
        // lanes of 2 bytes, the span 1-8 has g0 = 0 and g1 = 4: lane 0 holds both and gets 1-4,
        // lane 1 holds neither and gets the whole groups 0-3.
        const std::int64_t lo = iLo * width + (iLo * n + k == g0 ? s.lo % width : 0);
        const std::int64_t hi = iHi * width + (iHi * n + k == g1 ? s.hi % width : width - 1);
        out.push_back({lo, hi});
    }
    // Spans with a gap between them can touch within a lane: with 2 lanes of 1 byte, 0-0 and 2-2
    // become 0-0 and 1-1 of lane 0.
    MergeSpans(out);
    return out;
}

// The smallest address field that holds the address: FFFF takes 2 bytes, 10000 takes 3 and 1000000
// takes 4.
int AddressBytesFor(std::int64_t address) {
    if (address <= kMaxS1Address) {
        return 2;
    }
    return address <= kMaxS2Address ? 3 : 4;
}

int AddressBytesOf(SRecordType type) {
    switch (type) {
    case SRecordType::S1:
        return 2;
    case SRecordType::S2:
        return 3;
    case SRecordType::S3:
        return 4;
    // Auto has no size of its own; CheckSRecords works one out for each file before it would ask
    // here.
    case SRecordType::Auto:
        return 0;
    }
    return 0;
}

const char* TypeNameOf(int addressBytes) {
    return addressBytes == 2 ? "S1" : (addressBytes == 3 ? "S2" : "S3");
}

// The end record holds the start address in as many bytes as the data records have for theirs, so
// a start address can call for a wider type than the data does.
const char* EndTypeOf(int addressBytes) {
    return addressBytes == 2 ? "S9" : (addressBytes == 3 ? "S8" : "S7");
}

std::int64_t RecordsOf(const PlannedFile& file, std::int64_t length) {
    std::int64_t records = 0;
    for (const StreamSpan& s : file.spans) {
        // Each span starts a new record, and the division rounds up: with length 16, a span of 16
        // bytes gives 15 / 16 + 1 = 1 record and one of 17 gives 16 / 16 + 1 = 2.
        records += (s.hi - s.lo) / length + 1;
    }
    return records;
}

// Keeps references to the state, the options and the path, so it must not outlive them. The plan
// it returns has its own copy of the options.
class Planner {
  public:
    Planner(const SharedState& state, const ExportOptions& options, const std::string& path)
        : state_(state), o_(options), path_(path) {
        plan_.options = options;
    }

    ExportPlan Run() {
        // The order matters: the later steps divide by the lane count and the swap width, which
        // CheckChoices has limited to values above 0.
        if (CheckChoices() && CheckAlignment() && MakeFiles()) {
            CheckFormat();
        }
        // A refused plan carries its error alone, even when files had been added before the
        // refusal.
        if (!plan_.error.empty()) {
            plan_.files.clear();
            plan_.warnings.clear();
        }
        // The plan is moved out of the member, so Run is good for one call.
        return std::move(plan_);
    }

  private:
    // Returns false so that a check can refuse and fail in one statement. The format checks return
    // nothing, so they leave by themselves after calling it.
    bool Refuse(std::string text) {
        plan_.error = std::move(text);
        return false;
    }

    bool CheckChoices() {
        const BufferArea& image = state_.Buffer;
        if (o_.first > o_.last || !image.Contains(o_.first) || !image.Contains(o_.last)) {
            return Refuse("the range " + RangeText(o_.first, o_.last) +
                          " is not a range of the image " + RangeText(image.First, image.Last));
        }
        // BIN and the container formats have no use for the record length, so a value out of range
        // does not stop them. S-records have a tighter limit, which depends on the address size
        // and is checked in CheckSRecords.
        if (!o_.writeAs && o_.format != ObjectFormat::Binary &&
            (o_.recordLength < 1 || o_.recordLength > kMaxRecordLength)) {
            return Refuse("record length " +
                          HexDigits(static_cast<std::uint64_t>(o_.recordLength), 2) +
                          ": a record holds 1 to FF data bytes");
        }
        if (o_.lanes != 1 && !OneOf(o_.lanes, kLaneCounts)) {
            return Refuse("lanes " + std::to_string(o_.lanes) + ": a ROM set has 2, 4 or 8 lanes");
        }
        if (!OneOf(o_.laneWidth, kLaneWidths)) {
            return Refuse("lane width " + std::to_string(o_.laneWidth) + ": 1, 2 or 4 bytes");
        }
        if (o_.swap != 1 && !OneOf(o_.swap, kSwapWidths)) {
            return Refuse("swap " + std::to_string(o_.swap) + ": words of 2, 4 or 8 bytes");
        }
        if (o_.header && o_.header->size() > kMaxHeaderBytes) {
            return Refuse("the header text has " + std::to_string(o_.header->size()) +
                          " characters; an S0 record holds at most " +
                          std::to_string(kMaxHeaderBytes));
        }
        if (o_.start && (*o_.start < 0 || *o_.start > kMaxFileAddress)) {
            return Refuse("the start address is not an address");
        }
        if (o_.to && (*o_.to < 0 || *o_.to > kMaxFileAddress)) {
            return Refuse("the address to relocate to is not an address");
        }
        return CheckContainerChoices();
    }

    bool CheckContainerChoices() {
        // The writer stores this number in a single byte.
        if (o_.dfuAlt < 0 || o_.dfuAlt > 0xFF) {
            return Refuse("alternate setting " + std::to_string(o_.dfuAlt) + ": 0 to 255");
        }
        if (o_.dfuTargetName && o_.dfuTargetName->size() > dfuse::kMaxNameBytes) {
            return Refuse("the target name has " + std::to_string(o_.dfuTargetName->size()) +
                          " bytes; a DfuSe target holds at most 254");
        }
        // When writeAs is not set the comparison is false, so HEX, S and BIN exports pass.
        if (o_.verify && o_.writeAs == ExportFormat::CArray) {
            return Refuse("a C file is not read back: verify takes HEX, S, BIN, UF2, DFU and "
                          "TI-TXT files");
        }
        if (!o_.symbol.empty() && !IsCSymbol(o_.symbol)) {
            return Refuse("\"" + o_.symbol + "\" is not a C identifier (or is a C keyword)");
        }
        return true;
    }

    // The flag in the options is not the whole answer: UF2, DFU and TI-TXT hold only written bytes
    // even when it is off.
    bool WrittenOnly() const {
        return o_.writtenOnly || (o_.writeAs && WritesOnlyWritten(*o_.writeAs));
    }

    bool Aligned(std::int64_t unit) const {
        return o_.first % unit == 0 && (o_.last - o_.first + 1) % unit == 0;
    }

    // ExportBytes counts words and lane groups from the range's first byte, so the start must be
    // aligned for these to be the image's own words. The size matters as well: in a range of 6
    // bytes with a swap of 4, offset 5 would be read from 5 XOR 3 = 6, past the end.
    bool CheckAlignment() {
        if (o_.swap > 1 && !Aligned(o_.swap)) {
            return Refuse("a swap of " + std::to_string(o_.swap) +
                          "-byte words needs a range that starts at a multiple of " +
                          std::to_string(o_.swap) + " and holds a multiple of " +
                          std::to_string(o_.swap) + " bytes; " + RangeText(o_.first, o_.last) +
                          " does not");
        }
        const std::int64_t group = std::int64_t{o_.lanes} * o_.laneWidth;
        if (o_.lanes > 1 && !Aligned(group)) {
            return Refuse(std::to_string(o_.lanes) + " lanes of " + std::to_string(o_.laneWidth) +
                          "-byte groups need a range that starts at a multiple of " +
                          HexDigits(static_cast<std::uint64_t>(group), 1) +
                          " and holds a multiple of " +
                          HexDigits(static_cast<std::uint64_t>(group), 1) + " bytes (hex); " +
                          RangeText(o_.first, o_.last) + " does not");
        }
        return true;
    }

    bool MakeFiles() {
        const std::int64_t size = o_.last - o_.first + 1;
        // Exact, because CheckAlignment has made the size a multiple of the lane count.
        const std::int64_t laneSize = size / o_.lanes;
        // Without a new address a lane is addressed in its own bytes: a range at 08000000 in 2
        // lanes gets the base 04000000. A given address is used as it is and not divided by the
        // lanes.
        const std::int64_t laneBase = o_.to.value_or(o_.first / o_.lanes);
        if (laneBase + laneSize - 1 > kMaxFileAddress) {
            return Refuse("relocated to " + AddressToHex(laneBase) + ", the " +
                          std::to_string(laneSize) + " bytes would run past FFFFFFFF");
        }
        std::vector<StreamSpan> written;
        const bool writtenOnly = WrittenOnly();
        if (writtenOnly) {
            written = WrittenOffsets(state_.Written, o_.first, o_.last);
            if (written.empty()) {
                return Refuse("nothing is written in " + RangeText(o_.first, o_.last));
            }
            // The lanes are cut from the swapped range, so the spans must be swapped before
            // LaneSpans sees them.
            if (o_.swap > 1) {
                written = SwappedSpans(written, o_.swap);
            }
        }
        for (int k = 0; k < o_.lanes; ++k) {
            PlannedFile file;
            file.lane = k;
            file.fileBase = laneBase;
            file.path = o_.lanes > 1 ? NameWithSuffix(path_, std::to_string(k)) : path_;
            file.streamSize = laneSize;
            if (o_.writeAs == ExportFormat::CArray) {
                // Standard output has no name to make one of: a nameless file's.
                file.symbol = !o_.symbol.empty()                ? o_.symbol
                              : IsStandardOutputName(file.path) ? CSymbolFor("")
                                                                : CSymbolFor(file.path);
            }
            if (!writtenOnly) {
                file.spans.push_back({0, laneSize - 1});
            } else {
                file.spans = o_.lanes > 1 ? LaneSpans(written, o_.lanes, o_.laneWidth, k) : written;
                // One written byte at offset 0 leaves lane 1 empty, for example. The other lanes
                // keep their numbers, since the name comes from k and not from the count of files.
                if (file.spans.empty()) {
                    plan_.warnings.push_back(file.path + ": lane " + std::to_string(k) +
                                             " holds no written byte; the file is not written");
                    continue;
                }
            }
            // A raw binary cannot say where a gap lies, so each written range needs a file of its
            // own.
            const bool binaryWritten =
                !o_.writeAs && o_.format == ObjectFormat::Binary && writtenOnly;
            if (binaryWritten && IsStandardOutputName(file.path)) {
                // A stream is one file: one written range fits it, more do not.
                if (file.spans.size() > 1) {
                    return Refuse("BIN --written-only writes one file per written range, " +
                                  std::to_string(file.spans.size()) +
                                  " here, and standard output takes one");
                }
                plan_.files.push_back(std::move(file));
            } else if (binaryWritten) {
                // One file a written range, named after its first address.
                for (const StreamSpan& s : file.spans) {
                    // The copy keeps the lane's base and stream size, so the span still counts
                    // from the lane's start and not from the start of this file. With the base
                    // 08000000, a span at 200 is named after 08000200.
                    PlannedFile one = file;
                    one.spans = {s};
                    one.path = NameWithSuffix(file.path, AddressToHex(laneBase + s.lo));
                    plan_.files.push_back(std::move(one));
                }
            } else {
                plan_.files.push_back(std::move(file));
            }
        }
        return true;
    }

    void CheckFormat() {
        // A container format takes precedence over format, which is then left unread.
        if (o_.writeAs) {
            CheckContainer(*o_.writeAs);
            return;
        }
        switch (o_.format) {
        case ObjectFormat::IntelHex:
            CheckHex();
            return;
        case ObjectFormat::SRecord:
            CheckSRecords();
            return;
        case ObjectFormat::Binary:
            CheckBinary();
            return;
        }
    }

    void CheckContainer(ExportFormat format) {
        switch (format) {
        case ExportFormat::Uf2:
            if (!o_.family) {
                plan_.warnings.push_back(
                    path_ + ": its blocks name no family; boot loaders that check the family "
                            "(the RP2040's and RP2350's) may skip them (--family sets it)");
            }
            return;
        case ExportFormat::DfuSe:
        case ExportFormat::TiTxt:
        case ExportFormat::CArray:
            return;
        }
    }

    void CheckHex() {
        // Linear records reach FFFFFFFF, and MakeFiles has already refused data beyond that.
        if (o_.hexAddressing != HexAddressing::Segment) {
            return;
        }
        for (const PlannedFile& f : plan_.files) {
            if (f.LastAddress() >= kSegmentReach) {
                Refuse("segment addressing reaches 00000000-000FFFFF only, and " + f.path +
                       " would hold data up to " + AddressToHex(f.LastAddress()) +
                       "; linear addressing holds every address");
                return;
            }
        }
        if (o_.start && *o_.start >= kSegmentReach) {
            Refuse("segment addressing reaches 00000000-000FFFFF only: the start address " +
                   AddressToHex(*o_.start) + " needs linear addressing");
        }
    }

    void CheckSRecords() {
        // An absent start address counts as 0, which fits each of the types.
        const std::int64_t start = o_.start.value_or(0);
        for (PlannedFile& f : plan_.files) {
            const int needed = AddressBytesFor(f.LastAddress());
            const int startNeeds = AddressBytesFor(start);
            // Data up to FFFF needs 2 address bytes, but with a start address of 08000000 the end
            // record needs 4, so the file gets S3. The choice is made for each file by itself.
            if (o_.sRecordType == SRecordType::Auto) {
                f.addressBytes = std::max(needed, startNeeds);
            } else {
                f.addressBytes = AddressBytesOf(o_.sRecordType);
                if (needed > f.addressBytes) {
                    Refuse(std::string(TypeNameOf(f.addressBytes)) +
                           " records cannot hold the address " + AddressToHex(f.LastAddress()) +
                           " (" + f.path + ")");
                    return;
                }
                if (startNeeds > f.addressBytes) {
                    Refuse(std::string("the ") + EndTypeOf(f.addressBytes) + " end record of " +
                           TypeNameOf(f.addressBytes) + " records cannot hold the start address " +
                           AddressToHex(start));
                    return;
                }
            }
            // The count byte covers the address, the data and the checksum: S3 leaves FF - 4 - 1 =
            // FA data bytes, S1 leaves FC.
            const std::int64_t most = kMaxRecordLength - f.addressBytes - 1;
            if (o_.recordLength > most) {
                Refuse("record length " +
                       HexDigits(static_cast<std::uint64_t>(o_.recordLength), 2) +
                       " is too long for " + TypeNameOf(f.addressBytes) + " records: at most " +
                       HexDigits(static_cast<std::uint64_t>(most), 2));
                return;
            }
            // At 16 data bytes a record, the limit of FFFFFF records is met just under 256 MiB.
            if (o_.count && RecordsOf(f, o_.recordLength) > kMaxCountS6) {
                Refuse(f.path + " would hold " + std::to_string(RecordsOf(f, o_.recordLength)) +
                       " data records, more than an S6 record can count");
                return;
            }
        }
    }

    void CheckBinary() {
        if (o_.writtenOnly) {
            return;
        }
        const std::int64_t size = o_.last - o_.first + 1;
        // A binary of exactly 64 MiB still passes without a warning.
        if (size <= kSparseBinaryBytes) {
            return;
        }
        std::int64_t written = 0;
        // Counted over the whole range, since lanes and swaps move bytes but do not change how
        // many are written.
        for (const StreamSpan& s : WrittenOffsets(state_.Written, o_.first, o_.last)) {
            written += s.hi - s.lo + 1;
        }
        // Multiplied out to stay in whole numbers: for 100 MiB the warning comes below 1048576
        // written bytes.
        if (written * 100 < size * kSparsePercent) {
            plan_.warnings.push_back(
                path_ + ": a binary of " + std::to_string(size) + " bytes of which only " +
                std::to_string(written) +
                " are written (under 1%); the written-only choice writes just those");
        }
    }

    const SharedState& state_;
    const ExportOptions& o_;
    const std::string& path_;
    ExportPlan plan_;
};

} // namespace

std::int64_t PlannedFile::DataBytes() const {
    std::int64_t n = 0;
    for (const StreamSpan& s : spans) {
        n += s.hi - s.lo + 1;
    }
    return n;
}

ExportPlan PlanExport(const SharedState& state, const ExportOptions& options,
                      const std::string& path) {
    return Planner(state, options, path).Run();
}

std::optional<WrittenSpanRange> WrittenSpan(const WrittenRanges& written) {
    const std::vector<WrittenRange>& ranges = written.Ranges();
    if (ranges.empty()) {
        return std::nullopt;
    }
    // Takes the first range's start and the last one's end, which relies on the ranges being in
    // ascending order. Gaps between them are part of the result.
    return WrittenSpanRange{ranges.front().first, ranges.back().last};
}

std::string NameWithSuffix(const std::string& path, const std::string& suffix) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    // The dot is looked for in the whole path, so one in a directory name lies before nameAt:
    // "dir.d/fw" with suffix 0 gives "dir.d/fw-0", while "out/fw.hex" gives "out/fw-0.hex".
    const std::size_t dot = path.rfind('.');
    // A leading dot (".hex") names a file, not an extension.
    if (dot == std::string::npos || dot <= nameAt) {
        return path + "-" + suffix;
    }
    return path.substr(0, dot) + "-" + suffix + path.substr(dot);
}

} // namespace quillon
