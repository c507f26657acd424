#include "formats/ParallelTextLoad.h"

#include "formats/IntelHexCodec.h"
#include "formats/IntelHexReader.h"
#include "formats/LineReader.h"
#include "formats/SRecordCodec.h"
#include "formats/SRecordReader.h"
#include "image/ThreadPool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quillon {

namespace {

// What one line gives, in the order of the lines. Nothing here depends on the
// window, the offset or (for HEX) the base in force: the placing thread
// applies those, so the decoding threads need to know nothing of the lines
// before their chunk.
enum class Step : std::uint8_t {
    Data,       // data record, decoded: bytes at data
    DataDefect, // data record whose data would not decode: defects[data]
    Base,       // HEX 02/04: address is the new base
    HeadDefect, // a line refused before its data: defects[data]; always the last
    EndOfText,  // a Ctrl+Z at the start of the line; always the last
};

struct Record {
    std::uint32_t address;
    std::uint32_t line; // counted from the chunk's start, 1-based
    std::uint32_t data;
    std::int16_t count; // as Locate takes it: an S-record's may be -1
    Step step;
    std::uint8_t expected;
    std::uint8_t checksum;
};

// Records are at least 11 characters and a line end long; a chunk never has
// more than this many. Reserving it keeps the vectors from moving or doubling.
constexpr std::size_t kShortestLine = 11;

struct Chunk {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::uint32_t lines = 0; // lines in the chunk, when it was read to its end
    std::vector<Record> records;
    std::vector<LineDefect> defects;
    std::vector<std::uint8_t> data;
    std::size_t dataUsed = 0;

    void Prepare() {
        const auto length = static_cast<std::size_t>(end - begin);
        records.clear();
        records.reserve(length / kShortestLine + 2);
        defects.clear();
        // Decoders may store a little past a record's bytes: keep room for a
        // whole record beyond what is used.
        const std::size_t need = length / 2 + ihex::kMaxData + srec::kMaxData + 2;
        if (data.size() < need) {
            data.resize(need);
        }
        dataUsed = 0;
        lines = 0;
    }

    std::uint8_t* DataRoom() { return data.data() + dataUsed; }

    void Stop(Step step, std::uint32_t line, const LineDefect& d = {}) {
        const auto index = static_cast<std::uint32_t>(defects.size());
        if (d) {
            defects.push_back(d);
        }
        records.push_back({0, line, index, 0, step, 0, 0});
    }
};

constexpr char kEndOfText = '\x1A';

// Lines as LineReader hands them out: CR, LF and CR LF end a line, a line
// longer than kLineCap is cut to it, the end of the text ends the last one.
// A chunk starts at a line's start and ends after a line end or at the end of
// the file.
template <typename OnLine> void ForEachLine(Chunk& chunk, OnLine&& onLine) {
    const char* p = chunk.begin;
    const char* const end = chunk.end;
    std::uint32_t line = 0;
    while (p < end) {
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

void DecodeIntelHex(Chunk& chunk) {
    ForEachLine(chunk, [&](std::string_view line, std::uint32_t number) {
        if (!line.empty() && line.front() == kEndOfText) {
            chunk.Stop(Step::EndOfText, number);
            return false;
        }
        ihex::Fields f;
        if (const LineDefect d = ihex::DecodeHead(line, f)) {
            chunk.Stop(Step::HeadDefect, number, d);
            return false;
        }
        switch (f.type) {
        case ihex::RecordType::Skipped:
            return true;
        case ihex::RecordType::ExtendedSegment:
        case ihex::RecordType::ExtendedLinear: {
            const std::uint32_t scale = f.type == ihex::RecordType::ExtendedSegment ? 16 : 65536;
            chunk.records.push_back(
                {std::uint32_t{f.value} * scale, number, 0, 0, Step::Base, f.expected, f.checksum});
            return f.ChecksumHolds(); // a failed one ends the load wherever it lands
        }
        case ihex::RecordType::Data: {
            if (const LineDefect d = ihex::DecodeData(line, f, chunk.DataRoom())) {
                chunk.records.push_back(
                    {f.address, number, static_cast<std::uint32_t>(chunk.defects.size()),
                     static_cast<std::int16_t>(f.count), Step::DataDefect, 0, 0});
                chunk.defects.push_back(d);
                return true; // outside the window it is no defect
            }
            chunk.records.push_back({f.address, number, static_cast<std::uint32_t>(chunk.dataUsed),
                                     static_cast<std::int16_t>(f.count), Step::Data, f.expected,
                                     f.checksum});
            chunk.dataUsed += static_cast<std::size_t>(f.count);
            return true;
        }
        }
        return true;
    });
}

void DecodeSRecords(Chunk& chunk) {
    ForEachLine(chunk, [&](std::string_view line, std::uint32_t number) {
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
            chunk.records.push_back({f.address, number,
                                     static_cast<std::uint32_t>(chunk.defects.size()), count,
                                     Step::DataDefect, 0, 0});
            chunk.defects.push_back(d);
            return true;
        }
        chunk.records.push_back({f.address, number, static_cast<std::uint32_t>(chunk.dataUsed),
                                 count, Step::Data, f.expected, f.checksum});
        chunk.dataUsed += static_cast<std::size_t>(std::max(f.dataCount, 0));
        return true;
    });
}

// Where the text may be cut so that both sides read as the whole would: after
// an LF, or after a CR that is not followed by an LF. Returns the first such
// place at or after from within [begin, end), or end when there is none; end
// itself must be such a place.
const char* NextCut(const char* from, const char* end) {
    for (const char* p = from; p < end;) {
        const char* hit = line_ends::Find(p, end);
        if (hit == end) {
            return end;
        }
        if (*hit == '\n') {
            return hit + 1;
        }
        if (hit + 1 < end) {
            return hit[1] == '\n' ? hit + 2 : hit + 1;
        }
        return end;
    }
    return end;
}

// The last place in [begin, end) after which the text may be cut without
// knowing what follows end, or nullptr.
const char* LastCut(const char* begin, const char* end) {
    for (const char* p = end; p > begin;) {
        --p;
        if (*p == '\n') {
            return p + 1;
        }
        if (*p == '\r' && p + 1 < end) {
            return p + 1; // what follows is no LF, or the LF would have been found
        }
    }
    return nullptr;
}

// Places one chunk's records in order as the serial reader would: returns
// false where the serial reader would have stopped.
class Placer {
  public:
    Placer(LoadContext& c, bool hex) : c_(c), flagFirst_(!hex) {}

    std::int64_t base = 0;

    bool Place(const Chunk& chunk, std::int64_t linesBefore) {
        for (const Record& r : chunk.records) {
            c_.line = linesBefore + r.line;
            switch (r.step) {
            case Step::EndOfText:
                return false;
            case Step::HeadDefect:
                c_.FormatError(chunk.defects[r.data], flagFirst_);
                return false;
            case Step::Base:
                base = r.address;
                if (r.expected != r.checksum) {
                    c_.SumError(r.expected, r.checksum, flagFirst_);
                    return false;
                }
                break;
            case Step::Data:
            case Step::DataDefect: {
                const Landing landing =
                    c_.placement.Locate(base + std::int64_t{r.address}, r.count);
                if (landing.outside) {
                    break;
                }
                if (r.step == Step::DataDefect) {
                    c_.FormatError(chunk.defects[r.data], flagFirst_);
                    return false;
                }
                c_.placement.Put(landing, chunk.data.data() + r.data, c_.line);
                if (r.expected != r.checksum) {
                    c_.SumError(r.expected, r.checksum, flagFirst_);
                    return false;
                }
                break;
            }
            }
        }
        return true;
    }

  private:
    LoadContext& c_;
    bool flagFirst_;
};

} // namespace

ParallelTextTuning& ParallelTextSettings() {
    static ParallelTextTuning tuning;
    return tuning;
}

bool UseParallelText(std::int64_t size) {
    return size >= ParallelTextSettings().threshold && ThreadPool::AvailableProcessors() > 1;
}

void ReadTextInParallel(LoadContext& c, int fd, bool hex) {
    const ParallelTextTuning tuning = ParallelTextSettings();
    ThreadPool& pool = ThreadPool::Shared();
    const std::size_t capacity = std::max<std::size_t>(tuning.batch, 2 * LineReader::kLineCap);
    const std::unique_ptr<char[]> text(new char[capacity]);
    std::size_t have = 0;   // bytes in text
    off_t consumed = 0;     // file bytes before text[0]
    std::int64_t lines = 0; // lines before text[0]
    bool eof = false;
    std::vector<Chunk> chunks(std::size_t{4} * (pool.size() + 1));
    Placer placer(c, hex);

    // Reads the rest of the file as the serial reader, from text[0] on.
    const auto serialRest = [&] {
        if (lseek(fd, consumed, SEEK_SET) < 0) {
            c.line = lines;
            c.Fail(MessageKind::ReadError, std::strerror(errno));
            return;
        }
        LineReader rest(fd, lines);
        if (hex) {
            ReadIntelHex(c, rest, placer.base);
        } else {
            ReadSRecords(c, rest);
        }
    };

    for (;;) {
        while (!eof && have < capacity) {
            const ssize_t got = read(fd, text.get() + have, capacity - have);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                c.line = lines;
                c.Fail(MessageKind::ReadError, std::strerror(errno));
                return;
            }
            if (got == 0) {
                eof = true;
            }
            have += static_cast<std::size_t>(got);
        }
        if (have == 0) {
            return;
        }
        const char* const begin = text.get();
        const char* batchEnd = eof ? begin + have : LastCut(begin, begin + have);
        if (batchEnd == nullptr) {
            serialRest(); // one line longer than a batch: rare enough to read serially
            return;
        }

        // Chunks of about equal length, each cut at a line end.
        const auto length = static_cast<std::size_t>(batchEnd - begin);
        const std::size_t parts = std::clamp<std::size_t>(
            length / std::max<std::size_t>(tuning.minChunk, 1), 1, chunks.size());
        std::size_t used = 0;
        for (const char* from = begin; from < batchEnd; ++used) {
            const char* to =
                used + 1 == parts
                    ? batchEnd
                    : NextCut(std::max(from, begin + length * (used + 1) / parts), batchEnd);
            chunks[used].begin = from;
            chunks[used].end = to;
            from = to;
        }
        pool.ForEach(used, [&](std::size_t i) {
            Chunk& chunk = chunks[i];
            chunk.Prepare();
            if (hex) {
                DecodeIntelHex(chunk);
            } else {
                DecodeSRecords(chunk);
            }
        });
        for (std::size_t i = 0; i < used; ++i) {
            if (!placer.Place(chunks[i], lines)) {
                return;
            }
            lines += chunks[i].lines;
        }

        const auto taken = static_cast<std::size_t>(batchEnd - begin);
        std::memmove(text.get(), text.get() + taken, have - taken);
        have -= taken;
        consumed += static_cast<off_t>(taken);
    }
}

} // namespace quillon
