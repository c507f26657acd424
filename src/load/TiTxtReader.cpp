#include "load/TiTxtReader.h"

#include "base/AddressText.h"
#include "load/ChunkedPlacement.h"
#include "load/LineReader.h"
#include "records/TiTxtCodec.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quillon {

namespace {

// Text one thread checks or decodes at a time, and how far past its end
// it may look for the end of its last line: read twice, the reach is kept
// short. A file with a line longer than that is read on one thread.
constexpr std::int64_t kChunkText = std::int64_t{256} << 10;
constexpr std::int64_t kCutReach = std::int64_t{4} << 10;
constexpr std::size_t kSerialPiece = std::size_t{1} << 20;
// Bytes placed at once from one data line, so that a long line over bytes
// written before is compared a piece at a time.
constexpr std::int64_t kPlacePiece = 4096;
constexpr std::int64_t kAddressSpace = std::int64_t{1} << 32;

// What an @ line starts (or, first in a chunk, the bytes that go on from the
// chunk before).
struct Segment {
    bool addressed = false;
    std::uint32_t address = 0;
    std::int64_t line = 0; // of the @ line, or of the first data line
    std::int64_t bytes = 0;
};

// What checking a run of lines found. Line numbers count from its start.
struct Check {
    std::int64_t lines = 0;
    std::int64_t defectLine = 0; // 0: none
    std::string defect;
    std::vector<Segment> segments;
    std::int64_t firstContent = 0; // the first line that is not blank
    std::int64_t endLine = 0;      // the q line

    bool Line(std::string_view text, std::int64_t number) {
        lines = number;
        std::uint8_t common[titxt::kCommonLineBytes];
        if (text.size() == titxt::kCommonLineLength && endLine == 0 && !segments.empty() &&
            titxt::DecodeCommonLine(text.data(), common)) [[likely]] {
            segments.back().bytes += static_cast<std::int64_t>(titxt::kCommonLineBytes);
            return true;
        }
        const titxt::Line l = titxt::Classify(text);
        if (l.kind == titxt::LineKind::Blank) {
            return true;
        }
        if (firstContent == 0) {
            firstContent = number;
        }
        if (endLine != 0) {
            return Refuse(number, "text after the q that ends the file");
        }
        if (l.defect) {
            return Refuse(number, titxt::DefectText(l.defect));
        }
        switch (l.kind) {
        case titxt::LineKind::Address:
            segments.push_back({true, l.address, number, 0});
            return true;
        case titxt::LineKind::Data:
            if (segments.empty()) {
                segments.push_back({false, 0, number, 0});
            }
            segments.back().bytes += l.count;
            return true;
        case titxt::LineKind::End:
            endLine = number;
            return true;
        case titxt::LineKind::Blank:
            break;
        }
        return true;
    }

    bool Refuse(std::int64_t number, std::string text) {
        defectLine = number;
        defect = std::move(text);
        return false;
    }
};

// Lines of [p, end) as LineReader cuts them (CR, LF, CR LF), without the
// cap on their length. on(line, number) returns false to stop.
template <typename On> std::int64_t ForEachLine(const char* p, const char* end, On&& on) {
    std::int64_t number = 0;
    while (p < end) {
        const char* hit = line_ends::Find(p, end);
        if (!on(std::string_view(p, static_cast<std::size_t>(hit - p)), ++number)) {
            return number;
        }
        if (hit == end) {
            break;
        }
        p = hit + 1;
        if (*hit == '\r' && p < end && *p == '\n') {
            ++p;
        }
    }
    return number;
}

// The lines of a file read on one thread, however long they are.
class WholeLines {
  public:
    explicit WholeLines(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    // on(line, number) for every line; false when reading failed (error).
    template <typename On> bool Each(On&& on, int& error) {
        std::vector<char> held; // the line begun at the end of the last piece
        std::int64_t at = 0;
        std::int64_t number = 0;
        bool skipLf = false;
        // This thread's chunk buffer: the serial reading never holds a chunk.
        auto* const piece = reinterpret_cast<char*>(ThreadChunkBuffer(kSerialPiece));
        while (at < size_) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(kSerialPiece), size_ - at));
            if (!ReadFileAt(fd_, piece, n, at, error)) {
                return false;
            }
            at += static_cast<std::int64_t>(n);
            const char* p = piece;
            const char* const end = p + n;
            if (skipLf && p < end && *p == '\n') {
                ++p;
            }
            skipLf = false;
            while (p < end) {
                const char* hit = line_ends::Find(p, end);
                if (hit == end) {
                    held.insert(held.end(), p, end);
                    break;
                }
                std::string_view line(p, static_cast<std::size_t>(hit - p));
                if (!held.empty()) {
                    held.insert(held.end(), p, hit);
                    line = std::string_view(held.data(), held.size());
                }
                if (!on(line, ++number)) {
                    return true;
                }
                held.clear();
                p = hit + 1;
                if (*hit == '\r') {
                    if (p == end) {
                        skipLf = true;
                    } else if (*p == '\n') {
                        ++p;
                    }
                }
            }
        }
        if (!held.empty()) {
            on(std::string_view(held.data(), held.size()), ++number);
        }
        return true;
    }

  private:
    int fd_;
    std::int64_t size_;
};

// Where the first line at or after offset x of the file starts, given the
// text from x - 1 on in [p, end); nullptr when no line end lies there and
// the text does not reach the end of the file.
const char* LineStartFrom(const char* p, const char* end, bool fileEnd) {
    const char* hit = line_ends::Find(p, end);
    if (hit == end) {
        return fileEnd ? end : nullptr;
    }
    if (*hit == '\r') {
        if (hit + 1 == end) {
            return fileEnd ? end : nullptr;
        }
        return hit[1] == '\n' ? hit + 2 : hit + 1;
    }
    return hit + 1;
}

class TiTxtLoad {
  public:
    TiTxtLoad(LoadContext& c, int fd, std::int64_t size)
        : c_(c), fd_(fd), size_(size), pool_(ChunkPool(size)),
          chunks_(pool_ == nullptr
                      ? 1
                      : static_cast<std::size_t>((size + kChunkText - 1) / kChunkText)) {}

    void Run() {
        if (pool_ != nullptr && !CheckInChunks()) {
            pool_ = nullptr; // a chunk could not be cut at a line end
        }
        if (pool_ == nullptr && !CheckWhole()) {
            return;
        }
        if (!Plan()) {
            return;
        }
        if (pool_ != nullptr && apart_ && PlaceableAtOnce(c_.placement, low_, high_)) {
            PlaceInChunks();
        } else {
            PlaceWhole();
        }
        if (readFailed_) {
            c_.Fail(MessageKind::ReadError, kChangedWhileRead);
        }
    }

  private:
    struct Slice {
        const char* begin = nullptr;
        const char* end = nullptr;
    };

    // Chunk k's text, whole lines, in this thread's buffer; false when it
    // cannot be cut or read (the flag says which).
    bool ReadSlice(std::size_t k, Slice& s, bool& cut) {
        const std::int64_t from = static_cast<std::int64_t>(k) * kChunkText;
        const std::int64_t readFrom = k == 0 ? 0 : from - 1;
        const std::int64_t readTo = std::min(size_, from + kChunkText + kCutReach);
        const auto n = static_cast<std::size_t>(readTo - readFrom);
        auto* buffer = reinterpret_cast<char*>(
            ThreadChunkBuffer(static_cast<std::size_t>(kChunkText + kCutReach + 1)));
        int error = 0;
        if (!ReadFileAt(fd_, buffer, n, readFrom, error)) {
            cut = true;
            return false;
        }
        const char* const end = buffer + n;
        const bool fileEnd = readTo == size_;
        s.begin = k == 0 ? buffer : LineStartFrom(buffer, end, fileEnd);
        const std::int64_t nominalEnd = from + kChunkText;
        if (nominalEnd >= size_) {
            s.end = end;
        } else {
            s.end = LineStartFrom(buffer + (nominalEnd - 1 - readFrom), end, fileEnd);
        }
        if (s.begin == nullptr || s.end == nullptr) {
            // A line longer than the reach: either this chunk's lines or the
            // one that holds its start cannot be told apart here.
            cut = false;
            return false;
        }
        if (s.begin > s.end) {
            s.begin = s.end; // a chunk wholly inside one long line
        }
        return true;
    }

    bool CheckInChunks() {
        checks_.assign(chunks_, Check{});
        std::atomic<bool> uncut{false};
        pool_->ForEach(chunks_, [&](std::size_t k) {
            Slice s;
            bool readFailed = false;
            if (!ReadSlice(k, s, readFailed)) {
                uncut = true;
                return;
            }
            Check& check = checks_[k];
            check.lines = ForEachLine(s.begin, s.end, [&](std::string_view line, std::int64_t n) {
                return check.Line(line, n);
            });
        });
        return !uncut;
    }

    bool CheckWhole() {
        chunks_ = 1;
        checks_.assign(1, Check{});
        Check& check = checks_[0];
        int error = 0;
        if (!WholeLines(fd_, size_)
                 .Each([&](std::string_view line, std::int64_t n) { return check.Line(line, n); },
                       error)) {
            c_.Fail(MessageKind::ReadError, error == 0 ? kChangedWhileRead : std::strerror(error));
            return false;
        }
        return true;
    }

    // Joins the chunks' findings in file order: the first fault of the file,
    // or the address each chunk's bytes start at.
    bool Plan() {
        linesBefore_.assign(chunks_, 0);
        startAddress_.assign(chunks_, 0);
        std::int64_t lines = 0;
        bool addressed = false;
        bool ended = false;
        std::int64_t cursor = 0;
        std::int64_t lastEnd = -1;
        for (std::size_t k = 0; k < chunks_; ++k) {
            const Check& check = checks_[k];
            linesBefore_[k] = lines;
            startAddress_[k] = cursor;
            std::int64_t faultLine = std::numeric_limits<std::int64_t>::max();
            std::string fault;
            const auto consider = [&](std::int64_t line, std::string text) {
                if (line > 0 && line < faultLine) {
                    faultLine = line;
                    fault = std::move(text);
                }
            };
            if (check.defectLine > 0) {
                consider(check.defectLine, check.defect);
            }
            if (ended && check.firstContent > 0) {
                consider(check.firstContent, "text after the q that ends the file");
            }
            for (const Segment& s : check.segments) {
                if (s.line >= faultLine) {
                    break;
                }
                if (s.addressed) {
                    cursor = s.address;
                    addressed = true;
                } else if (!addressed && s.bytes > 0) {
                    consider(s.line, "data before the first @ address line");
                    break;
                }
                if (cursor + s.bytes > kAddressSpace) {
                    consider(s.line, std::to_string(s.bytes) + " bytes from " +
                                         AddressToHex(cursor) + " run past FFFFFFFF");
                    break;
                }
                if (s.bytes > 0) {
                    apart_ = apart_ && cursor > lastEnd;
                    lastEnd = cursor + s.bytes - 1;
                    low_ = std::min(low_, cursor);
                    high_ = std::max(high_, lastEnd);
                }
                cursor += s.bytes;
            }
            if (faultLine != std::numeric_limits<std::int64_t>::max()) {
                c_.line = lines + faultLine;
                c_.Fail(MessageKind::FormatError, fault);
                return false;
            }
            ended = ended || check.endLine > 0;
            lines += check.lines;
        }
        return true;
    }

    // Places the bytes of chunk k's lines through put(landing, data, line).
    template <typename Put>
    void PlaceLines(std::string_view line, std::int64_t number, std::int64_t& cursor, bool& ended,
                    std::vector<std::uint8_t>& data, OutsideBytes& outside, Put&& put) {
        if (ended) {
            return;
        }
        if (line.size() == titxt::kCommonLineLength) [[likely]] {
            std::uint8_t common[titxt::kCommonLineBytes];
            if (titxt::DecodeCommonLine(line.data(), common)) {
                constexpr auto kBytes = static_cast<std::int64_t>(titxt::kCommonLineBytes);
                const Landing landing = c_.placement.Locate(cursor, kBytes);
                if (landing.outside || landing.count != kBytes) [[unlikely]] {
                    c_.placement.NoteCut(outside, cursor, kBytes, landing);
                }
                if (!landing.outside && landing.count > 0) {
                    put(landing, common, number);
                }
                cursor += kBytes;
                return;
            }
        }
        const titxt::Line l = titxt::Classify(line);
        switch (l.kind) {
        case titxt::LineKind::Blank:
            return;
        case titxt::LineKind::End:
            ended = true;
            return;
        case titxt::LineKind::Address:
            cursor = l.address;
            return;
        case titxt::LineKind::Data:
            break;
        }
        if (l.defect || l.count <= 0) {
            if (l.defect) {
                readFailed_ = true; // changed since it was checked
            }
            return;
        }
        if (data.size() < static_cast<std::size_t>(l.count)) {
            data.resize(static_cast<std::size_t>(l.count));
        }
        titxt::DecodeData(line, data.data());
        for (std::int64_t off = 0; off < l.count; off += kPlacePiece) {
            const std::int64_t n = std::min(kPlacePiece, l.count - off);
            const Landing landing = c_.placement.Locate(cursor + off, n);
            if (landing.outside || landing.count != n) {
                c_.placement.NoteCut(outside, cursor + off, n, landing);
            }
            if (!landing.outside && landing.count > 0) {
                put(landing, data.data() + off, number);
            }
        }
        cursor += l.count;
    }

    void PlaceInChunks() {
        std::vector<PlacedChunk> placed(chunks_);
        pool_->ForEach(chunks_, [&](std::size_t k) {
            Slice s;
            bool readFailed = false;
            if (!ReadSlice(k, s, readFailed)) {
                readFailed_ = true;
                return;
            }
            std::int64_t cursor = startAddress_[k];
            bool ended = false;
            thread_local std::vector<std::uint8_t> data;
            PlacedChunk& p = placed[k];
            ForEachLine(s.begin, s.end, [&](std::string_view line, std::int64_t number) {
                PlaceLines(line, number, cursor, ended, data, p.outside,
                           [&](const Landing& l, const std::uint8_t* bytes, std::int64_t n) {
                               c_.placement.PlaceOnly(l, bytes);
                               p.Add(l.start, l.count, n);
                           });
                return !ended;
            });
        });
        for (const PlacedChunk& p : placed) {
            c_.placement.AddOutside(p.outside);
        }
        NotePlacedChunks(c_.placement, placed, linesBefore_);
    }

    void PlaceWhole() {
        std::int64_t cursor = 0;
        bool ended = false;
        std::vector<std::uint8_t> data;
        OutsideBytes outside;
        int error = 0;
        const bool read =
            WholeLines(fd_, size_)
                .Each(
                    [&](std::string_view line, std::int64_t number) {
                        PlaceLines(line, number, cursor, ended, data, outside,
                                   [&](const Landing& l, const std::uint8_t* bytes,
                                       std::int64_t n) { c_.placement.Put(l, bytes, n); });
                        return !ended;
                    },
                    error);
        c_.placement.AddOutside(outside);
        if (!read) {
            readFailed_ = true;
        }
    }

    LoadContext& c_;
    int fd_;
    std::int64_t size_;
    ThreadPool* pool_;
    std::size_t chunks_;
    std::vector<Check> checks_;
    std::vector<std::int64_t> linesBefore_;
    std::vector<std::int64_t> startAddress_;
    bool apart_ = true;
    std::int64_t low_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t high_ = -1;
    std::atomic<bool> readFailed_{false};
};

} // namespace

bool LooksLikeTiTxt(const std::uint8_t* bytes, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) {
        ++i;
    }
    if (i >= n || bytes[i] != '@') {
        return false;
    }
    const char* p = reinterpret_cast<const char*>(bytes) + i;
    const char* end = reinterpret_cast<const char*>(bytes) + n;
    const char* lineEnd = line_ends::Find(p, end);
    if (lineEnd == end) {
        return false; // no whole first line among the bytes looked at
    }
    const titxt::Line l =
        titxt::Classify(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
    return l.kind == titxt::LineKind::Address && !l.defect;
}

void ReadTiTxt(LoadContext& c, int fd, std::int64_t fileSize) {
    TiTxtLoad(c, fd, fileSize).Run();
}

} // namespace quillon
