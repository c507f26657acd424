#include "base/AddressText.h"
#include "export/ContainerWriters.h"
#include "export/ExportBytes.h"
#include "export/Exporter.h"
#include "load/InputBytes.h"
#include "load/ObjectFileLoader.h"
#include "records/HexEncode.h"
#include "records/IntelHexCodec.h"
#include "records/SRecordCodec.h"
#include "save/SafeFile.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

namespace quillon {

namespace {

constexpr std::int64_t kBlockSize = 0x10000;
constexpr std::size_t kTextBlock = std::size_t{512} << 10;
static_assert(kTextBlock <= SafeFile::kBufferSize);
// A data record's text at most, and an address record before it.
constexpr std::size_t kMaxLineEnd = 2;
constexpr std::size_t kAddressRecordText = ihex::kRecordOverhead + 2 * 2 + kMaxLineEnd;
constexpr std::size_t kStartRecordText = ihex::kRecordOverhead + 2 * 4 + kMaxLineEnd;
constexpr std::size_t kSRecordOverhead = 2 + 2 + 8 + 2 + kMaxLineEnd;
// The smallest room a HEX export keeps (a one-byte record and an address
// record) holds its start record too, and so its end record.
static_assert(kStartRecordText <= kAddressRecordText + ihex::kRecordOverhead + 2 + kMaxLineEnd);

// Text formatted straight into the file's buffer, a block at a time, with
// room for one more record always at hand: every record is written at a
// fresh At(), never two at one (the room is one record's, up to the
// buffer's end).
class TextBlocks {
  public:
    TextBlocks(SafeFile& file, std::size_t maxRecord) : file_(file), maxRecord_(maxRecord) {
        Begin();
    }
    // Hands over the last, partly filled block. Without it the tail of the file would be lost, so
    // the object has to be gone before Commit.
    ~TextBlocks() { file_.Advance(static_cast<std::size_t>(at_ - start_)); }
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // Gives room for maxRecord bytes, starting a new block when the current one has less left. The
    // caller writes no more than that and then reports the new end through Set; what is not
    // reported is overwritten by the next record.
    char* At() {
        if (static_cast<std::size_t>(end_ - at_) < maxRecord_) {
            file_.Advance(static_cast<std::size_t>(at_ - start_));
            Begin();
        }
        return at_;
    }
    void Set(char* at) { at_ = at; }

  private:
    void Begin() {
        // A record larger than the usual block gets a block of its own size, so a fresh block can
        // hold at least one.
        const std::size_t size = std::max(kTextBlock, maxRecord_);
        start_ = at_ = file_.Reserve(size);
        end_ = start_ + size;
    }

    SafeFile& file_;
    std::size_t maxRecord_;
    char* start_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

inline char* EndLine(char* out, bool crlf) {
    if (crlf) {
        return PutLineEnd(out);
    }
    *out = '\n';
    return out + 1;
}

// How far an export has got, in data bytes over all its files; asked every
// 64 KiB or so, so that a Cancel is seen within a few milliseconds.
class ExportTicks {
  public:
    static constexpr std::int64_t kEvery = 0x10000;

    // passes: 2 when every file is read back after it is written.
    ExportTicks(WorkProgress* progress, std::int64_t bytes, int passes)
        : progress_(progress), total_(bytes * passes), passes_(passes) {}

    // done: data bytes of the file being written so far. False once the
    // export is to stop.
    bool Going(std::int64_t done) {
        if (progress_ != nullptr && !stopped_ && done - last_ >= kEvery) {
            last_ = done;
            stopped_ = !progress_->Going(before_ + done, total_);
        }
        return !stopped_;
    }
    // The read-back of the file just written (of fileBytes) has got to the
    // fraction part of whole. It is not cut short: the file is in place.
    void ReadBack(std::int64_t fileBytes, std::int64_t part, std::int64_t whole) {
        if (progress_ != nullptr && !stopped_ && whole > 0) {
            const auto done =
                static_cast<std::int64_t>(static_cast<double>(fileBytes) *
                                          static_cast<double>(part) / static_cast<double>(whole));
            stopped_ = !progress_->Going(before_ + fileBytes + done, total_);
        }
    }
    // The file is done: its bytes count as written (and read back).
    bool FileDone(std::int64_t bytes) {
        before_ += bytes * passes_;
        last_ = 0;
        if (progress_ != nullptr && !stopped_) {
            stopped_ = !progress_->Going(before_, total_);
        }
        return !stopped_;
    }
    void StartFile() { last_ = 0; }
    bool stopped() const { return stopped_; }

  private:
    WorkProgress* progress_;
    std::int64_t total_;
    int passes_;
    std::int64_t before_ = 0; // the bytes of the files done
    std::int64_t last_ = 0;   // where the file being written was last told
    bool stopped_ = false;
};

struct Job {
    const ExportBytes& bytes;
    const PlannedFile& file;
    std::int64_t length;
    bool crlf;
    ExportTicks& ticks;
};

char* PutBaseRecord(char* out, std::int64_t block, bool segment, bool crlf) {
    // A segment counts in units of 16 bytes, a linear base in units of 64 KiB: block 1 is written
    // as 1000 or as 0001. The segment form needs a block of at most F, which CheckHex ensures.
    const auto base = static_cast<std::uint16_t>(segment ? block << 12 : block);
    const std::uint8_t value[2] = {static_cast<std::uint8_t>(base >> 8),
                                   static_cast<std::uint8_t>(base)};
    return EndLine(
        ihex::EncodeRecord(out, segment ? ihex::kTypeSegmentAddress : ihex::kTypeLinearAddress, 0,
                           value, 2),
        crlf);
}

// Every data record of the file, each preceded by a base record when it
// opens a block other than the last one named. A record that would run
// across a 64 KiB boundary is cut there, so that no reader has to choose
// between wrapping inside the block and going on.
inline void PutHexData(TextBlocks& text, const Job& job, bool segment) {
    std::uint8_t scratch[ihex::kMaxData];
    std::int64_t block = -1;
    std::int64_t before = 0; // data bytes of the spans done
    for (const StreamSpan& span : job.file.spans) {
        for (std::int64_t off = span.lo; off <= span.hi;) {
            const std::int64_t address = job.file.fileBase + off;
            const std::int64_t low = address % kBlockSize;
            const std::int64_t n = std::min({job.length, span.hi - off + 1, kBlockSize - low});
            char* out = text.At();
            if (address / kBlockSize != block) {
                if (!job.ticks.Going(before + off - span.lo)) {
                    return;
                }
                block = address / kBlockSize;
                out = PutBaseRecord(out, block, segment, job.crlf);
            }
            const auto count = static_cast<std::size_t>(n);
            out = ihex::EncodeRecord(out, ihex::kTypeData, static_cast<std::uint16_t>(low),
                                     job.bytes.Get(off, count, scratch), count);
            text.Set(EndLine(out, job.crlf));
            off += n;
        }
        before += span.hi - span.lo + 1;
    }
}

inline void PutSData(TextBlocks& text, const Job& job) {
    std::uint8_t scratch[srec::kMaxData];
    const int addressBytes = job.file.addressBytes;
    std::int64_t before = 0; // data bytes of the spans done
    for (const StreamSpan& span : job.file.spans) {
        std::int64_t told = span.lo;
        for (std::int64_t off = span.lo; off <= span.hi;) {
            if (off - told >= ExportTicks::kEvery) {
                told = off;
                if (!job.ticks.Going(before + off - span.lo)) {
                    return;
                }
            }
            const std::int64_t n = std::min(job.length, span.hi - off + 1);
            const auto count = static_cast<std::size_t>(n);
            char* out = srec::EncodeRecord(text.At(), addressBytes,
                                           static_cast<std::uint32_t>(job.file.fileBase + off),
                                           job.bytes.Get(off, count, scratch), count);
            text.Set(EndLine(out, job.crlf));
            off += n;
        }
        before += span.hi - span.lo + 1;
    }
}

void PutHexDataPlain(TextBlocks& text, const Job& job, bool segment) {
    PutHexData(text, job, segment);
}
void PutSDataPlain(TextBlocks& text, const Job& job) {
    PutSData(text, job);
}
#if defined(QUILLON_HAVE_AVX2_PATHS)
// Shares its body with the plain variant, so the choice made at run time cannot change the text.
// Changes belong in PutHexData.
QUILLON_AVX2_CLONE void PutHexDataAvx2(TextBlocks& text, const Job& job, bool segment) {
    PutHexData(text, job, segment);
}
QUILLON_AVX2_CLONE void PutSDataAvx2(TextBlocks& text, const Job& job) {
    PutSData(text, job);
}
#endif

void WriteHex(SafeFile& out, const Job& job, const ExportOptions& o) {
    const bool segment = o.hexAddressing == HexAddressing::Segment;
    {
        TextBlocks text(out, kAddressRecordText + ihex::kRecordOverhead +
                                 2 * static_cast<std::size_t>(job.length) + kMaxLineEnd);
#if defined(QUILLON_HAVE_AVX2_PATHS)
        if (UseAvx2()) {
            PutHexDataAvx2(text, job, segment);
        } else {
            PutHexDataPlain(text, job, segment);
        }
#else
        PutHexDataPlain(text, job, segment);
#endif
        if (o.start) {
            // 03 holds CS:IP, 05 the 32-bit address.
            const auto start = static_cast<std::uint32_t>(*o.start);
            const std::uint32_t value = segment ? ((start >> 16) << 28) | (start & 0xFFFF) : start;
            const std::uint8_t bytes[4] = {
                static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
            constexpr std::uint8_t kStartSegment = 0x03;
            constexpr std::uint8_t kStartLinear = 0x05;
            text.Set(EndLine(
                ihex::EncodeRecord(text.At(), segment ? kStartSegment : kStartLinear, 0, bytes, 4),
                job.crlf));
        }
        constexpr std::string_view kEnd = ":00000001FF";
        text.Set(EndLine(std::copy(kEnd.begin(), kEnd.end(), text.At()), job.crlf));
    }
}

void WriteSRecords(SafeFile& out, const Job& job, const ExportOptions& o) {
    const int addressBytes = job.file.addressBytes;
    // Sized for at least FF data bytes even when records are short, because the header record goes
    // through the same blocks and may be longer than they are.
    TextBlocks text(out, kSRecordOverhead +
                             2 * std::max<std::size_t>(static_cast<std::size_t>(job.length), 0xFF));
    if (o.header) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(o.header->data());
        text.Set(EndLine(srec::EncodeTypedRecord(text.At(), '0', 2, 0, data, o.header->size()),
                         job.crlf));
    }
#if defined(QUILLON_HAVE_AVX2_PATHS)
    if (UseAvx2()) {
        PutSDataAvx2(text, job);
    } else {
        PutSDataPlain(text, job);
    }
#else
    PutSDataPlain(text, job);
#endif
    if (o.count) {
        std::int64_t records = 0;
        for (const StreamSpan& s : job.file.spans) {
            records += (s.hi - s.lo) / job.length + 1;
        }
        // The count stands in the address field of a record without data: FFFF still fits the two
        // bytes of S5, and 10000 needs the three of S6. CheckSRecords has refused counts beyond
        // that.
        const bool s5 = records <= 0xFFFF;
        text.Set(EndLine(srec::EncodeTypedRecord(text.At(), s5 ? '5' : '6', s5 ? 2 : 3,
                                                 static_cast<std::uint32_t>(records), nullptr, 0),
                         job.crlf));
    }
    // The end record's type goes with the data records': S1 - S9, S2 - S8, S3 - S7.
    const char endType = static_cast<char>('0' + 11 - addressBytes);
    text.Set(EndLine(srec::EncodeTypedRecord(text.At(), endType, addressBytes,
                                             static_cast<std::uint32_t>(o.start.value_or(0)),
                                             nullptr, 0),
                     job.crlf));
}

void WriteBinary(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
                 ExportTicks& ticks) {
    const StreamSpan span = file.spans.front(); // a binary holds one run
    if (bytes.Identity()) {
        // Straight from the image, in pieces large enough to cost nothing
        // and small enough to stop soon after a Cancel.
        constexpr std::int64_t kPiece = std::int64_t{8} << 20;
        for (std::int64_t off = span.lo; off <= span.hi && out.ok(); off += kPiece) {
            if (!ticks.Going(off - span.lo)) {
                return;
            }
            const auto n = static_cast<std::size_t>(std::min(kPiece, span.hi - off + 1));
            out.Write(bytes.Get(off, 0, nullptr), n);
        }
        return;
    }
    constexpr std::int64_t kChunk = std::int64_t{256} << 10;
    for (std::int64_t off = span.lo; off <= span.hi && out.ok(); off += kChunk) {
        if (!ticks.Going(off - span.lo)) {
            return;
        }
        const auto n = static_cast<std::size_t>(std::min(kChunk, span.hi - off + 1));
        char* room = out.Reserve(n);
        bytes.CopyTo(off, n, reinterpret_cast<std::uint8_t*>(room));
        out.Advance(n);
    }
}

void WriteContainer(SafeFile& out, const Job& job, const ExportOptions& o) {
    const ExportGoing going = [&](std::int64_t done) { return job.ticks.Going(done); };
    switch (*o.writeAs) {
    case ExportFormat::Uf2:
        WriteUf2(out, job.bytes, job.file, o, going);
        return;
    case ExportFormat::DfuSe:
        WriteDfuSe(out, job.bytes, job.file, o, going);
        return;
    case ExportFormat::TiTxt:
        WriteTiTxt(out, job.bytes, job.file, job.crlf, going);
        return;
    case ExportFormat::CArray:
        WriteCArray(out, job.bytes, job.file, o, going);
        return;
    }
}

// The format our loader reads the file back as.
LoadFormat ReadBackFormat(const ExportOptions& o) {
    if (o.writeAs) {
        switch (*o.writeAs) {
        case ExportFormat::Uf2:
            return LoadFormat::Uf2;
        case ExportFormat::DfuSe:
            return LoadFormat::DfuSe;
        case ExportFormat::TiTxt:
        case ExportFormat::CArray: // not read back: refused by the plan with verify
            return LoadFormat::TiTxt;
        }
    }
    switch (o.format) {
    case ObjectFormat::IntelHex:
        return LoadFormat::IntelHex;
    case ObjectFormat::SRecord:
        return LoadFormat::SRecord;
    case ObjectFormat::Binary:
        return LoadFormat::Binary;
    }
    return LoadFormat::Binary;
}

void ReportFailure(MessageSink& sink, const std::string& path, int error) {
    sink.Show(
        MakeMessage(MessageKind::WriteError, path, 0, std::generic_category().message(error)));
}

} // namespace

ExportResult WriteExport(const SharedState& state, const ExportPlan& plan, MessageSink& sink,
                         WorkProgress* progress) {
    ExportResult result;
    const ExportOptions& o = plan.options;
    std::int64_t total = 0;
    for (const PlannedFile& file : plan.files) {
        total += file.DataBytes();
    }
    ExportTicks ticks(progress, total, o.verify ? 2 : 1);
    for (const PlannedFile& file : plan.files) {
        ticks.StartFile();
        const ExportBytes bytes(state.Buffer, o, file.lane);
        SafeFile out(file.path);
        if (!out.Open()) {
            ReportFailure(sink, file.path, out.error());
            result.failed = true;
            return result;
        }
        // A stream cannot be read back: --verify reads a copy of it.
        std::optional<InputBytes> copy;
        if (o.verify && out.IsStream()) {
            std::string error;
            copy = InputBytes::Empty(error);
            if (!copy) {
                result.failed = true;
                result.error =
                    file.path + ": verify failed: no memory file for a copy (" + error + ")";
                return result;
            }
            out.CopyTo(copy->Descriptor());
        }
        const Job job{bytes, file, o.recordLength, o.lineEnd == LineEnd::CrLf, ticks};
        if (o.writeAs) {
            WriteContainer(out, job, o);
        } else {
            switch (o.format) {
            case ObjectFormat::IntelHex:
                WriteHex(out, job, o);
                break;
            case ObjectFormat::SRecord:
                WriteSRecords(out, job, o);
                break;
            case ObjectFormat::Binary:
                WriteBinary(out, bytes, file, ticks);
                break;
            }
        }
        if (ticks.stopped()) {
            // Leaving without Commit takes the temporary file away: the old
            // file, if any, is as it was.
            result.cancelled = true;
            return result;
        }
        if (!out.Commit()) {
            ReportFailure(sink, file.path, out.error());
            result.failed = true;
            return result;
        }
        result.files.push_back(
            {file.path, file.FirstAddress(), file.LastAddress(), file.DataBytes()});
        if (o.verify) {
            // Told of the load, always answered "go on".
            class ReadBack : public WorkProgress {
              public:
                ReadBack(ExportTicks& ticks, std::int64_t bytes) : ticks_(ticks), bytes_(bytes) {}
                bool Going(std::int64_t done, std::int64_t total) override {
                    ticks_.ReadBack(bytes_, done, total);
                    return true;
                }

              private:
                ExportTicks& ticks_;
                std::int64_t bytes_;
            } readBack(ticks, file.DataBytes());
            std::string error = VerifyExportedFile(bytes, file, ReadBackFormat(o), sink,
                                                   copy ? &*copy : nullptr, &readBack);
            if (!error.empty()) {
                result.failed = true;
                result.error = std::move(error);
                return result;
            }
            result.verified.push_back(file.path + ": verified " + std::to_string(file.DataBytes()) +
                                      " bytes");
        }
        if (!ticks.FileDone(file.DataBytes()) && &file != &plan.files.back()) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}

} // namespace quillon
