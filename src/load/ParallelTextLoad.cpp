#include "load/ParallelTextLoad.h"

#include "base/ThreadPool.h"
#include "load/IntelHexReader.h"
#include "load/LineReader.h"
#include "load/SRecordReader.h"
#include "records/CommonRecordsAvx2.h"
#include "records/IntelHexCodec.h"
#include "records/SRecordCodec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon {

namespace {

// What one line gives, in the order of the lines. Nothing here depends on the
// window, the offset or (for HEX) the base in force: the placing thread
// applies those, so the decoding threads need to know nothing of the lines
// before their chunk.
enum class Step : std::uint8_t {
    Data,       // data record, decoded: its bytes follow those of the one before
    DataDefect, // data record whose data would not decode: the next of defects
    Base,       // HEX 02/04: address is the new base
    HeadDefect, // a line refused before its data: the next of defects; always the last
    EndOfText,  // a Ctrl+Z at the start of the line; always the last
};

// Kept to 12 bytes: a large load writes and reads back hundreds of millions.
// What is needed only at a failure (the defect, the checksums) is kept aside.
struct Record {
    std::uint32_t address;
    std::uint32_t line; // counted from the chunk's start, 1-based
    std::int16_t count; // as Locate takes it: an S-record's may be -1
    Step step;
    bool sumFails; // the next of badSums
};
static_assert(sizeof(Record) == 12);

// A checksum as written and as the other bytes call for it.
struct BadSum {
    std::uint8_t expected;
    std::uint8_t checksum;
};

// A line that gives a record is at least 8 characters ("S1020000") and a
// line end long. Reserving for that keeps the vectors from moving or
// doubling; only reserved, the memory is not touched.
constexpr std::size_t kShortestLine = 9;

// Each on its own cache lines: neighbouring chunks are worked on at once.
struct alignas(64) Chunk {
    // The chunk's slice of the file and a little more (a buffer it shares
    // with the chunk of its place in the other batch: the text is not needed
    // once decoded), and its decoded bytes. Left uninitialised, so that only
    // what a load uses is ever touched.
    char* text = nullptr;
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t dataSize = 0;
    const char* begin = nullptr;
    const char* end = nullptr;
    std::int64_t endOffset = 0; // where in the file end lies
    bool readSerially = false;  // the slice cannot be cut or read as planned
    std::uint32_t lines = 0;    // lines in the chunk, when it was read to its end
    bool setsBase = false;      // HEX: whether a 02/04 record is among the records
    std::uint32_t lastBase = 0; // the last one's address
    std::vector<Record> records;
    std::vector<LineDefect> defects;
    std::vector<BadSum> badSums;
    std::size_t dataUsed = 0;
    // The first record skipped although damaged: its line (0: none) and why.
    std::uint32_t damageLine = 0;
    std::string damage;

    // Sizes the buffers for a slice of up to length characters (on the
    // calling thread, so that a lack of memory shows there).
    void Reserve(std::size_t length) {
        records.reserve(length / kShortestLine + 2);
        // Decoders may store a little past a record's bytes: keep room for a
        // whole record beyond what is used.
        const std::size_t need = length / 2 + ihex::kMaxData + srec::kMaxData + 2;
        if (dataSize < need) {
            data.reset(new std::uint8_t[need]);
            dataSize = need;
        }
    }

    void Prepare() {
        records.clear();
        defects.clear();
        badSums.clear();
        dataUsed = 0;
        lines = 0;
        setsBase = false;
        damageLine = 0;
    }

    void NoteDamage(std::uint32_t line, std::string why) {
        if (damageLine == 0 && !why.empty()) {
            damageLine = line;
            damage = std::move(why);
        }
    }

    std::uint8_t* DataRoom() { return data.get() + dataUsed; }

    void Stop(Step step, std::uint32_t line, const LineDefect& d = {}) {
        if (d) {
            defects.push_back(d);
        }
        records.push_back({0, line, 0, step, false});
    }

    // A record with its checksums.
    void Add(std::uint32_t address, std::uint32_t line, std::int16_t count, Step step,
             std::uint8_t expected, std::uint8_t checksum) {
        const bool fails = expected != checksum;
        records.push_back({address, line, count, step, fails});
        if (fails) {
            badSums.push_back({expected, checksum});
        }
    }
};

constexpr char kEndOfText = '\x1A';

// Lines as LineReader hands them out: CR, LF and CR LF end a line, a line
// longer than kLineCap is cut to it, the end of the text ends the last one.
// A chunk starts at a line's start and ends after a line end or at the end of
// the file.
// take(p, end, line) may take whole lines from p on first, returning where
// the next line starts and counting the lines it took in line.
template <typename Take, typename OnLine>
void ForEachLine(Chunk& chunk, Take&& take, OnLine&& onLine) {
    const char* p = chunk.begin;
    const char* const end = chunk.end;
    std::uint32_t line = 0;
    while (p < end) {
        p = take(p, end, line);
        if (p == end) {
            break;
        }
        const char* hit = line_ends::Find(p, end);
        const auto length = std::min(static_cast<std::size_t>(hit - p), LineReader::kLineCap);
        ++line;
        if (!onLine(std::string_view(p, length), line)) {
            return;
        }
        if (hit == end) {
            break;
        }
        p = hit + 1;
        if (*hit == '\r' && p < end && *p == '\n') {
            ++p;
        }
    }
    chunk.lines = line;
}

#if defined(QUILLON_HAVE_AVX2_PATHS)
// Data records of the common shape (16 * Blocks bytes, a holding checksum)
// from p on, decoded whole in a few steps; the general path below takes the
// first line that is not one.
template <int Blocks, typename Decode>
QUILLON_AVX2 const char* TakeCommonRun(Chunk& chunk, const char* p, const char* end,
                                       std::uint32_t& line, Decode&& decode) {
    constexpr int kBytes = 16 * Blocks;
    std::uint32_t address = 0;
    alignas(16) std::uint8_t data[16 * common_records::kMaxBlocks];
    while (const char* next = decode(p, end, address, data)) {
        ++line;
        std::memcpy(chunk.DataRoom(), data, kBytes);
        chunk.dataUsed += kBytes;
        chunk.records.push_back({address, line, kBytes, Step::Data, false});
        p = next;
    }
    return p;
}

QUILLON_AVX2 const char* TakeCommonHex(Chunk& chunk, const char* p, const char* end,
                                       std::uint32_t& line) {
    if (end - p < common_records::kHexReach<1> || p[0] != ':') {
        return p;
    }
    switch (HexPair(p + ihex::kCountAt)) {
    case 0x10:
        return TakeCommonRun<1>(chunk, p, end, line, common_records::DecodeHexLine<1>);
    case 0x20:
        return TakeCommonRun<2>(chunk, p, end, line, common_records::DecodeHexLine<2>);
    default:
        return p;
    }
}

template <int Kind>
QUILLON_AVX2 const char* TakeCommonSRecords(Chunk& chunk, const char* p, const char* end,
                                            std::uint32_t& line) {
    switch (HexPair(p + srec::kCountAt) - Kind - 2) {
    case 16:
        return TakeCommonRun<1>(chunk, p, end, line, common_records::DecodeSRecordLine<Kind, 1>);
    case 32:
        return TakeCommonRun<2>(chunk, p, end, line, common_records::DecodeSRecordLine<Kind, 2>);
    default:
        return p;
    }
}

QUILLON_AVX2 const char* TakeCommonS(Chunk& chunk, const char* p, const char* end,
                                     std::uint32_t& line) {
    if (end - p < common_records::kSRecordReach<1> || p[0] != 'S') {
        return p;
    }
    switch (p[srec::kTypeAt]) {
    case '1':
        return TakeCommonSRecords<1>(chunk, p, end, line);
    case '2':
        return TakeCommonSRecords<2>(chunk, p, end, line);
    case '3':
        return TakeCommonSRecords<3>(chunk, p, end, line);
    default:
        return p;
    }
}
#endif

// The common-shape lines from p on, where the processor has the means.
template <bool Hex>
const char* TakeCommon(Chunk& chunk, const char* p, const char* end, std::uint32_t& line) {
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        return Hex ? TakeCommonHex(chunk, p, end, line) : TakeCommonS(chunk, p, end, line);
    }
#endif
    (void)chunk;
    (void)end;
    (void)line;
    return p;
}

void DecodeIntelHex(Chunk& chunk) {
    const auto take = [&](const char* p, const char* end, std::uint32_t& line) {
        return TakeCommon<true>(chunk, p, end, line);
    };
    ForEachLine(chunk, take, [&](std::string_view line, std::uint32_t number) {
        if (!line.empty() && line.front() == kEndOfText) {
            chunk.Stop(Step::EndOfText, number);
            return false;
        }
        ihex::Fields f;
        if (const LineDefect d = ihex::DecodeHead(line, f)) {
            chunk.Stop(Step::HeadDefect, number, d);
            return false;
        }
        if (chunk.damageLine == 0 && f.type != ihex::RecordType::Data) {
            chunk.NoteDamage(number, ihex::SkippedDamage(line, f));
        }
        switch (f.type) {
        case ihex::RecordType::Skipped:
            return true;
        case ihex::RecordType::ExtendedSegment:
        case ihex::RecordType::ExtendedLinear: {
            const std::uint32_t scale = f.type == ihex::RecordType::ExtendedSegment ? 16 : 65536;
            chunk.Add(std::uint32_t{f.value} * scale, number, 0, Step::Base, f.expected,
                      f.checksum);
            chunk.setsBase = true;
            chunk.lastBase = chunk.records.back().address;
            return f.ChecksumHolds(); // a failed one ends the load wherever it lands
        }
        case ihex::RecordType::Data: {
            if (const LineDefect d = ihex::DecodeData(line, f, chunk.DataRoom())) {
                chunk.records.push_back({f.address, number, static_cast<std::int16_t>(f.count),
                                         Step::DataDefect, false});
                chunk.defects.push_back(d);
                return true; // outside the window it is no defect
            }
            chunk.Add(f.address, number, static_cast<std::int16_t>(f.count), Step::Data, f.expected,
                      f.checksum);
            chunk.dataUsed += static_cast<std::size_t>(f.count);
            return true;
        }
        }
        return true;
    });
}

void DecodeSRecords(Chunk& chunk) {
    const auto take = [&](const char* p, const char* end, std::uint32_t& line) {
        return TakeCommon<false>(chunk, p, end, line);
    };
    ForEachLine(chunk, take, [&](std::string_view line, std::uint32_t number) {
        if (!line.empty() && line.front() == kEndOfText) {
            chunk.Stop(Step::EndOfText, number);
            return false;
        }
        const srec::LineType type = srec::TypeOf(line);
        if (type.defect) {
            chunk.Stop(Step::HeadDefect, number, type.defect);
            return false;
        }
        if (type.kind == 0) {
            if (chunk.damageLine == 0) {
                chunk.NoteDamage(number, srec::SkippedDamage(line));
            }
            return true;
        }
        srec::Fields f;
        if (const LineDefect d = srec::DecodeHead(type.kind, line, f)) {
            chunk.Stop(Step::HeadDefect, number, d);
            return false;
        }
        // dataCount is -1 when the count leaves no room for the checksum.
        const auto count = static_cast<std::int16_t>(f.dataCount);
        if (const LineDefect d = srec::DecodeData(line, f, chunk.DataRoom())) {
            chunk.records.push_back({f.address, number, count, Step::DataDefect, false});
            chunk.defects.push_back(d);
            return true;
        }
        chunk.Add(f.address, number, count, Step::Data, f.expected, f.checksum);
        chunk.dataUsed += static_cast<std::size_t>(std::max(f.dataCount, 0));
        return true;
    });
}

// Where the text may be cut so that both sides read as the whole would: after
// an LF, or after a CR that is not followed by an LF. Returns the first such
// place after a line end at or after from, or nullptr when [from, end) does
// not show one; end is the file's end when fileEnd. It depends on the bytes from from on only, so
// two threads holding the same bytes agree on it.
const char* NextCut(const char* from, const char* end, bool fileEnd) {
    const char* hit = line_ends::Find(from, end);
    if (hit == end) {
        return fileEnd ? end : nullptr;
    }
    if (*hit == '\n') {
        return hit + 1;
    }
    if (hit + 1 < end) {
        return hit[1] == '\n' ? hit + 2 : hit + 1;
    }
    return fileEnd ? end : nullptr;
}

// Beyond its slice a chunk reads this much to find the line end that closes
// it; a line longer than that sends the rest of the file to the serial reader.
constexpr std::size_t kCutReach = 4 * LineReader::kLineCap;

bool ReadAt(int fd, char* to, std::size_t n, std::int64_t at) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            pread(fd, to + done, n - done, static_cast<off_t>(at) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false; // a failure or a file that shrank: the serial reader tells which
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Reads chunk's slice of the file: the lines that start in [from, from +
// length), the first of the batch starting at from itself.
void ReadSlice(Chunk& chunk, int fd, std::int64_t from, std::size_t length, std::int64_t size,
               bool first) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(length + kCutReach), size - from));
    chunk.readSerially = !ReadAt(fd, chunk.text, want, from);
    const char* const base = chunk.text;
    const char* const end = base + want;
    const bool fileEnd = from + static_cast<std::int64_t>(want) == size;
    chunk.begin = first ? base : NextCut(base, end, fileEnd);
    if (from + static_cast<std::int64_t>(length) >= size) {
        chunk.end = end;
    } else {
        chunk.end = NextCut(base + length, end, fileEnd);
    }
    if (chunk.begin == nullptr || chunk.end == nullptr || chunk.readSerially) {
        chunk.readSerially = true;
        chunk.begin = chunk.end = base;
        return;
    }
    chunk.endOffset = from + (chunk.end - base);
}

// Bytes first..last that records following on one another write, from the
// chunk's lines firstLine..lastLine.
struct Run {
    std::int64_t first;
    std::int64_t last;
    std::uint32_t firstLine;
    std::uint32_t lastLine;
};

// What placing a chunk's records from a given base would do, worked out
// without placing: where it stops, what it would write, the base after it.
struct alignas(64) ChunkPlan {
    std::int64_t base = 0;  // in force at the chunk's start
    std::size_t stop = 0;   // the record where the reader stops, or records.size()
    std::int64_t low = 0;   // the lowest and highest address written, low > high
    std::int64_t high = -1; // when nothing is
    // With the written ranges kept: the runs in file order, whether each
    // lies above the one before, and whether a record without bytes comes
    // before the first (it would run on from whatever was placed before).
    std::vector<Run> runs;
    std::size_t lastRun = 0;  // the run of the last record with bytes
    std::int64_t lastEnd = 0; // and that record's last address
    bool ascending = true;
    bool opensEmpty = false;
    // The lines that wrote the runs (lines counted from the chunk's start),
    // and the line of the last record with bytes.
    std::vector<LineRun> lines;
    std::uint32_t lastDataLine = 0;
    OutsideBytes outside; // what of the records up to the stop falls outside the window

    void Reset(std::int64_t chunkBase) {
        outside = {};
        base = chunkBase;
        stop = 0;
        low = 0;
        high = -1;
        runs.clear();
        lines.clear();
        lastDataLine = 0;
        lastRun = 0;
        lastEnd = 0;
        ascending = true;
        opensEmpty = false;
    }
};

// Places chunks' records as the serial reader would, with its messages.
class Placer {
  public:
    Placer(LoadContext& c, bool hex) : c_(c), placement_(c.placement), flagFirst_(!hex) {}

    std::int64_t base = 0; // after the chunks placed so far

    // The stop, the addresses and the base after the chunk. Touches nothing.
    void Plan(const Chunk& chunk, ChunkPlan& plan) const {
        const bool tracking = placement_.Tracking();
        std::int64_t b = plan.base;
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = -1;
        std::size_t stop = chunk.records.size();
        for (std::size_t i = 0; i < chunk.records.size(); ++i) {
            const Record& r = chunk.records[i];
            if (r.step == Step::Base) {
                b = r.address;
                if (r.sumFails) {
                    stop = i;
                    break;
                }
                continue;
            }
            if (r.step == Step::EndOfText || r.step == Step::HeadDefect) {
                stop = i;
                break;
            }
            const Landing l = placement_.Locate(b + std::int64_t{r.address}, r.count);
            if (r.count > 0 && (l.outside || l.count != r.count)) [[unlikely]] {
                placement_.NoteCut(plan.outside, b + std::int64_t{r.address}, r.count, l);
            }
            if (l.outside) {
                continue;
            }
            if (r.step == Step::Data && l.count > 0) {
                low = std::min(low, l.start);
                high = std::max(high, l.start + l.count - 1);
            }
            if (tracking && r.step == Step::Data) {
                NoteInRuns(plan, l, r.line);
            }
            if (r.step == Step::DataDefect || r.sumFails) {
                stop = i;
                break;
            }
        }
        plan.stop = stop;
        plan.low = high < 0 ? 0 : low;
        plan.high = high;
    }

    // Places the chunk's records up to its stop (a failing record's bytes
    // included); report: also show the stop's message and set ErrorFlag, as
    // the reader does at that record. Returns false at a stop. Without
    // report it touches only the image, so disjoint chunks may be placed at
    // once.
    bool Place(const Chunk& chunk, std::int64_t chunkBase, std::int64_t linesBefore, bool report) {
        std::int64_t b = chunkBase;
        const std::uint8_t* bytes = chunk.data.get(); // of the next data record
        for (std::size_t i = 0; i < chunk.records.size(); ++i) {
            const Record& r = chunk.records[i];
            switch (r.step) {
            case Step::EndOfText:
            case Step::HeadDefect:
                return report ? Report(chunk, i, linesBefore) : false;
            case Step::Base:
                b = r.address;
                if (r.sumFails) {
                    return report ? Report(chunk, i, linesBefore) : false;
                }
                break;
            case Step::Data:
            case Step::DataDefect: {
                const std::uint8_t* const data = bytes;
                if (r.step == Step::Data) {
                    bytes += std::max<std::int16_t>(r.count, 0);
                }
                const Landing landing = placement_.Locate(b + std::int64_t{r.address}, r.count);
                if (landing.outside) {
                    break;
                }
                if (r.step == Step::DataDefect) {
                    return report ? Report(chunk, i, linesBefore) : false;
                }
                if (report) {
                    placement_.Put(landing, data, linesBefore + r.line);
                } else {
                    placement_.PlaceOnly(landing, data);
                }
                if (r.sumFails) {
                    return report ? Report(chunk, i, linesBefore) : false;
                }
                break;
            }
            }
        }
        if (report) {
            base = b;
        }
        return true;
    }

    // The message of a stop whose bytes are already placed. Returns false,
    // as Place does at a stop.
    bool Report(const Chunk& chunk, std::size_t stop, std::int64_t linesBefore) {
        // The stop's defect or checksums follow those of the records before
        // it, outside the window, that had one.
        std::size_t defect = 0;
        std::size_t sum = 0;
        for (std::size_t i = 0; i < stop; ++i) {
            const Step step = chunk.records[i].step;
            defect += step == Step::DataDefect || step == Step::HeadDefect ? 1 : 0;
            sum += chunk.records[i].sumFails ? 1 : 0;
        }
        const Record& r = chunk.records[stop];
        const std::int64_t line = linesBefore + r.line;
        switch (r.step) {
        case Step::EndOfText:
            return Stop(line);
        case Step::HeadDefect:
        case Step::DataDefect:
            return Fail(line, chunk.defects[defect]);
        case Step::Base:
        case Step::Data:
            return Fail(line, chunk.badSums[sum]);
        }
        return false;
    }

    // Notes the runs of chunks placed at once (Place without report) in the
    // written ranges, in file order, the last one kept open.
    void NoteRuns(const std::vector<ChunkPlan>& plans, std::size_t n,
                  const std::vector<std::int64_t>& linesAt) {
        std::size_t lastChunk = n;
        for (std::size_t i = n; i-- > 0;) {
            if (!plans[i].runs.empty()) {
                lastChunk = i;
                break;
            }
        }
        for (std::size_t i = 0; i < n && lastChunk < n; ++i) {
            const std::vector<Run>& runs = plans[i].runs;
            // The run of the last record is kept open: noted last.
            const std::size_t open = i == lastChunk ? plans[i].lastRun : runs.size();
            for (std::size_t k = 0; k < runs.size(); ++k) {
                if (k != open) {
                    placement_.NoteRun(runs[k].first, runs[k].last, linesAt[i] + runs[k].firstLine,
                                       linesAt[i] + runs[k].lastLine);
                }
            }
            if (open < runs.size()) {
                const Run& r = runs[open];
                placement_.ResumeRun(r.first, r.last, linesAt[i] + r.firstLine,
                                     linesAt[i] + r.lastLine);
            }
            for (LineRun lines : plans[i].lines) {
                lines.line = RangeLine(linesAt[i] + lines.line);
                placement_.NoteLines(lines);
            }
        }
    }

  private:
    // The runs Put would make, over addresses nothing had written: a record
    // that starts where the run ends extends it, one without bytes there
    // takes its line.
    static void NoteInRuns(ChunkPlan& plan, const Landing& l, std::uint32_t line) {
        if (l.count == 0) {
            if (plan.runs.empty()) {
                plan.opensEmpty = true;
            } else if (l.start == plan.lastEnd + 1) {
                plan.runs[plan.lastRun].lastLine = line;
            }
            return;
        }
        const std::int64_t last = l.start + l.count - 1;
        plan.lastEnd = last;
        // One entry for records of one length on lines that go on by one
        // step, as the written lines keep them: going up, going down, or
        // taking turns with the last entry (when the record stays clear of
        // it, the order in which the two are noted changes nothing).
        const LineRun record{l.start, last, line, static_cast<std::uint8_t>(l.count), 0, 1};
        std::vector<LineRun>& lines = plan.lines;
        const std::size_t nLines = lines.size();
        if (nLines == 0 ||
            !(ExtendUp(lines.back(), record) || ExtendDown(lines.back(), record) ||
              (nLines > 1 && (last < lines.back().first || l.start > lines.back().last) &&
               (ExtendUp(lines[nLines - 2], record) || ExtendDown(lines[nLines - 2], record))))) {
            lines.push_back(record);
        }
        plan.lastDataLine = line;
        // The runs, kept in ascending order while they are: a record that
        // carries the last run on joins it; one that lies between the last
        // and the run below it joins either or goes between them. Runs apart
        // from one another give the same ranges in any order.
        if (!plan.runs.empty()) {
            std::vector<Run>& runs = plan.runs;
            const std::size_t n = runs.size();
            Run& back = runs.back();
            plan.lastRun = n - 1;
            if (l.start == back.last + 1) {
                back.last = last;
                back.lastLine = line;
                return;
            }
            if (last < back.first && (n == 1 || l.start > runs[n - 2].last)) {
                if (last + 1 == back.first) {
                    back.first = l.start;
                    back.lastLine = line;
                } else if (n > 1 && l.start == runs[n - 2].last + 1) {
                    runs[n - 2].last = last;
                    runs[n - 2].lastLine = line;
                    plan.lastRun = n - 2;
                } else {
                    runs.insert(runs.end() - 1, Run{l.start, last, line, line});
                }
                return;
            }
            plan.ascending = plan.ascending && l.start > back.last;
        }
        plan.lastRun = plan.runs.size();
        plan.runs.push_back({l.start, last, line, line});
    }

    bool Stop(std::int64_t line) {
        c_.line = line;
        return false;
    }
    bool Fail(std::int64_t line, const LineDefect& d) {
        c_.line = line;
        c_.FormatError(d, flagFirst_);
        return false;
    }
    bool Fail(std::int64_t line, const BadSum& sum) {
        c_.line = line;
        c_.SumError(sum.expected, sum.checksum, flagFirst_);
        return false;
    }

    LoadContext& c_;
    RecordPlacement& placement_;
    bool flagFirst_;
};

// How many chunks from the first of plans[0, end) on write apart from one
// another, by the span each writes: then the order in which they are placed
// cannot matter. A pair that meets ends it before the later chunk of the two;
// the shorter prefix is checked again, since a pair hidden behind a longer
// span may meet as well.
std::size_t ApartPrefix(const std::vector<ChunkPlan>& plans, std::size_t end) {
    std::vector<std::size_t> order;
    for (;;) {
        order.clear();
        for (std::size_t i = 0; i < end; ++i) {
            if (plans[i].low <= plans[i].high) {
                order.push_back(i);
            }
        }
        std::sort(order.begin(), order.end(),
                  [&](std::size_t x, std::size_t y) { return plans[x].low < plans[y].low; });
        std::size_t cut = end;
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        std::size_t holder = 0;
        for (const std::size_t i : order) {
            if (plans[i].low <= high) {
                cut = std::min(cut, std::max(i, holder));
            }
            if (plans[i].high > high) {
                high = plans[i].high;
                holder = i;
            }
        }
        if (cut == end) {
            return end;
        }
        end = cut;
    }
}

// ApartPrefix by the runs each chunk writes, not its span: chunks whose
// spans meet but whose runs do not (two runs of a file that take turns)
// are apart as well.
std::size_t ApartRunsPrefix(const std::vector<ChunkPlan>& plans, std::size_t end) {
    struct Placed {
        std::int64_t first;
        std::int64_t last;
        std::size_t chunk;
    };
    std::vector<Placed> order;
    for (;;) {
        order.clear();
        for (std::size_t i = 0; i < end; ++i) {
            for (const Run& r : plans[i].runs) {
                order.push_back({r.first, r.last, i});
            }
        }
        std::sort(order.begin(), order.end(),
                  [](const Placed& x, const Placed& y) { return x.first < y.first; });
        std::size_t cut = end;
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        std::size_t holder = 0;
        for (const Placed& p : order) {
            if (p.first <= high) {
                cut = std::min(cut, std::max(p.chunk, holder));
            }
            if (p.last > high) {
                high = p.last;
                holder = p.chunk;
            }
        }
        if (cut == end) {
            return end;
        }
        end = cut;
    }
}

// How many chunks from the batch's first on can be placed at once while the
// written ranges are kept: each of their runs lies apart from what was written
// before and from the runs of the others, so that noting the runs in file
// order afterwards gives exactly what placing record by record gives. A chunk
// whose records go down somewhere is left to that (a run growing downwards
// record by record is one run); so is one whose first record without bytes
// would run on from what came before.
std::size_t BulkPrefix(const std::vector<ChunkPlan>& plans, std::size_t n,
                       const RecordPlacement& placement) {
    std::size_t end = n;
    for (std::size_t i = 0; i < end; ++i) {
        const ChunkPlan& p = plans[i];
        if (p.opensEmpty || !p.ascending ||
            (!p.runs.empty() && placement.WrittenBefore(p.low, p.high) &&
             std::any_of(p.runs.begin(), p.runs.end(),
                         [&](const Run& r) { return placement.WrittenBefore(r.first, r.last); }))) {
            end = i;
            break;
        }
    }
    return ApartRunsPrefix(plans, end);
}

} // namespace

ParallelTextTuning& ParallelTextSettings() {
    static ParallelTextTuning tuning;
    return tuning;
}

bool UseParallelText(std::int64_t size) {
    const ParallelTextTuning& tuning = ParallelTextSettings();
    return size >= tuning.threshold && ThreadPool::AvailableProcessors() >= tuning.minProcessors;
}

namespace {

// A batch is read and decoded, then planned, then placed, each step over
// the pool beside the next batch's step before it: three batches are held at
// once. The text buffers are shared: text is not needed once decoded.
constexpr std::size_t kBatchesHeld = 3;

struct Batch {
    std::vector<Chunk> chunks;
    std::vector<ChunkPlan> plans;
    std::vector<std::int64_t> linesAt; // lines before each chunk
    std::size_t used = 0;              // chunks holding text
    std::int64_t start = 0;            // where in the file the batch starts
    std::int64_t baseAfter = 0;        // HEX: the base after its last chunk
};

// What a load needs beside the image.
struct Batches {
    std::vector<std::unique_ptr<char[]>> texts;
    std::size_t textSize = 0;
    std::array<Batch, kBatchesHeld> batches;

    // On the calling thread, so that a lack of memory shows there.
    void Reserve(std::size_t count, std::size_t length) {
        if (textSize < length) {
            texts.clear();
            textSize = length;
        }
        // At the longest length kept, not this one: a later load may ask for
        // any length up to it without the buffers being made again.
        while (texts.size() < count) {
            texts.emplace_back(new char[textSize]);
        }
        for (Batch& batch : batches) {
            batch.chunks.resize(count);
            batch.plans.resize(count);
            batch.linesAt.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                batch.chunks[i].Reserve(length);
                batch.chunks[i].text = texts[i].get();
            }
        }
    }
};

} // namespace

void ReadTextInParallel(LoadContext& c, int fd, std::int64_t size, bool hex) {
    const ParallelTextTuning tuning = ParallelTextSettings();
    ThreadPool& pool = tuning.pool != nullptr ? *tuning.pool : ThreadPool::Shared();
    const std::size_t slice = std::max<std::size_t>(tuning.chunk, 1);
    const std::size_t perBatch = std::max<std::size_t>(tuning.batch / slice, 1);
    // The buffers are kept from one load to the next: memory the process
    // touches for the first time costs more than decoding into it.
    static std::mutex keptMutex;
    static Batches kept;
    std::unique_lock keptLock(keptMutex, std::try_to_lock);
    Batches own;
    Batches& held = keptLock.owns_lock() ? kept : own;
    try {
        held.Reserve(perBatch, slice + kCutReach);
    } catch (const std::bad_alloc&) {
        held = Batches{};
        LineReader serial(fd);
        serial.ExpectSize(size);
        if (hex) {
            ReadIntelHex(c, serial);
        } else {
            ReadSRecords(c, serial);
        }
        return;
    }
    Placer placer(c, hex);
    std::int64_t next = 0;        // where the next batch to decode starts, a line start
    std::int64_t lines = 0;       // lines before the batch to be decided
    std::int64_t chainBase = 0;   // HEX: the base after the batches decoded
    Batch* planning = nullptr;    // decoded, to be planned and decided
    Batch* placing = nullptr;     // decided, its chunks to be placed at once
    std::size_t placingCount = 0; // how many of them
    const auto placeAtOnce = [&](Batch& batch, std::size_t i) {
        placer.Place(batch.chunks[i], batch.plans[i].base, batch.linesAt[i], false);
    };
    const auto placeNow = [&](Batch& batch, std::size_t n) {
        pool.ForEach(n, [&](std::size_t i) { placeAtOnce(batch, i); });
    };

    // The planned batch's stop and what of it is placed at once; false when
    // the load ends in it.
    const auto decide = [&](Batch& batch) {
        std::vector<Chunk>& chunks = batch.chunks;
        std::vector<ChunkPlan>& plans = batch.plans;
        const std::size_t used = batch.used;
        std::size_t last = used; // the chunk holding the stop, or used
        for (std::size_t i = 0; i < used; ++i) {
            if (plans[i].stop < chunks[i].records.size()) {
                last = i;
                break;
            }
        }
        const std::size_t placed = last == used ? used : last + 1;
        for (std::size_t i = 0; i < placed; ++i) {
            batch.linesAt[i] = lines;
            lines += chunks[i].lines;
            c.placement.AddOutside(plans[i].outside);
            // The file's first damaged record skipped, if it comes before
            // the stop.
            const Chunk& k = chunks[i];
            if (k.damageLine != 0 && (i != last || k.damageLine < k.records[plans[i].stop].line)) {
                c.SkippedDamaged(batch.linesAt[i] + k.damageLine, k.damage);
            }
        }
        if (!c.placement.Tracking() && ApartPrefix(plans, placed) == placed) {
            if (last < used) {
                placeNow(batch, placed);
                placer.Report(chunks[last], plans[last].stop, batch.linesAt[last]);
                return false;
            }
            placing = &batch;
            placingCount = placed;
            placer.base = batch.baseAfter;
            return true;
        }
        // The chunks before the stop that can be placed at once are, their
        // runs noted first; the rest record by record, in file order.
        const std::size_t bulk = c.placement.Tracking() ? BulkPrefix(plans, last, c.placement) : 0;
        if (bulk > 0) {
            placer.NoteRuns(plans, bulk, batch.linesAt);
            placer.base = bulk < used ? plans[bulk].base : batch.baseAfter;
            if (bulk == used) {
                placing = &batch;
                placingCount = bulk;
            } else {
                placeNow(batch, bulk);
            }
        }
        for (std::size_t i = bulk; i < placed; ++i) {
            if (!placer.Place(chunks[i], plans[i].base, batch.linesAt[i], true)) {
                return false;
            }
        }
        return true;
    };

    for (std::size_t turn = 0; next < size || planning != nullptr; ++turn) {
        if (!c.Going(next, size)) {
            if (placing != nullptr) {
                placeNow(*placing, placingCount);
            }
            return;
        }
        Batch* decoding = nullptr;
        if (next < size) {
            decoding = &held.batches[turn % kBatchesHeld];
            const auto left = static_cast<std::uint64_t>(size - next);
            decoding->used = static_cast<std::size_t>(
                std::min<std::uint64_t>(perBatch, (left + slice - 1) / slice));
            decoding->start = next;
        }
        const std::size_t nDecode = decoding != nullptr ? decoding->used : 0;
        const std::size_t nPlan = planning != nullptr ? planning->used : 0;
        // Three steps of three batches in one pass over the pool.
        pool.ForEach(nDecode + nPlan + placingCount, [&](std::size_t i) {
            if (i < nDecode) {
                Chunk& chunk = decoding->chunks[i];
                ReadSlice(chunk, fd, decoding->start + static_cast<std::int64_t>(i * slice), slice,
                          size, i == 0);
                chunk.Prepare();
                if (hex) {
                    DecodeIntelHex(chunk);
                } else {
                    DecodeSRecords(chunk);
                }
            } else if (i < nDecode + nPlan) {
                placer.Plan(planning->chunks[i - nDecode], planning->plans[i - nDecode]);
            } else {
                placeAtOnce(*placing, i - nDecode - nPlan);
            }
        });
        placing = nullptr;
        placingCount = 0;
        if (planning != nullptr && !decide(*planning)) {
            return;
        }
        planning = decoding;
        if (decoding == nullptr) {
            continue;
        }
        std::vector<Chunk>& chunks = decoding->chunks;
        if (std::any_of(chunks.begin(), chunks.begin() + static_cast<std::ptrdiff_t>(nDecode),
                        [](const Chunk& k) { return k.readSerially; })) {
            // A line longer than the reach, or a read that failed: the serial
            // reader takes the rest of the file from the batch's start, once
            // everything before it is in place.
            if (placing != nullptr) {
                placeNow(*placing, placingCount);
            }
            if (lseek(fd, static_cast<off_t>(decoding->start), SEEK_SET) < 0) {
                c.line = lines;
                c.Fail(MessageKind::ReadError, std::strerror(errno));
                return;
            }
            LineReader rest(fd, lines);
            rest.ExpectSize(size);
            if (hex) {
                ReadIntelHex(c, rest, placer.base);
            } else {
                ReadSRecords(c, rest);
            }
            return;
        }
        // Each chunk's base at its start comes from the last 02/04 record
        // before it.
        for (std::size_t i = 0; i < nDecode; ++i) {
            decoding->plans[i].Reset(chainBase);
            if (chunks[i].setsBase) {
                chainBase = chunks[i].lastBase;
            }
        }
        decoding->baseAfter = chainBase;
        next = chunks[nDecode - 1].endOffset;
    }
    if (placing != nullptr) {
        placeNow(*placing, placingCount);
    }
    // The chunks read up to the size the load began with; a file that grew
    // meanwhile is not the one read. (One that shrank failed a chunk's read:
    // the serial reader said so.)
    struct stat now {};
    if (fstat(fd, &now) == 0 && now.st_size != size) {
        c.line = lines;
        c.Fail(MessageKind::ReadError, kChangedWhileRead);
    }
}

} // namespace quillon
