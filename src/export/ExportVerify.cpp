#include "base/AddressText.h"
#include "export/ContainerWriters.h"
#include "export/ExportBytes.h"
#include "load/ObjectFileLoader.h"

#include <algorithm>
#include <vector>

namespace quillon {

namespace {

// Spans further apart than this are read back into scratch images of their
// own, so that a file with data at both ends of the address space does not
// need 4 GiB; what lies between such groups is not looked at.
constexpr std::int64_t kMaxScratchSpan = std::int64_t{256} << 20;
// Bounds the buffer for the expected bytes, whatever the length of a span.
constexpr std::int64_t kCompareChunk = std::int64_t{64} << 10;

std::string SpansText(const std::vector<StreamSpan>& spans, std::int64_t base) {
    std::string text;
    // Names three spans at most, so that a file with many gaps still gives a readable message; a
    // fourth turns into the dots.
    for (std::size_t i = 0; i < spans.size() && i < 3; ++i) {
        text += (i > 0 ? " " : "") + AddressToHex(base + spans[i].lo) + "-" +
                AddressToHex(base + spans[i].hi);
    }
    return spans.size() > 3 ? text + " ..." : text;
}

} // namespace

std::string VerifyExportedFile(const ExportBytes& bytes, const PlannedFile& file, LoadFormat format,
                               MessageSink& sink, const InputBytes* copy, WorkProgress* progress) {
    const std::string failed = file.path + ": verify failed: ";
    // A UF2 file holds whole blocks: what lies around the written bytes in
    // them reads back too.
    const bool blocks = format == LoadFormat::Uf2;
    const std::vector<StreamSpan> spans = blocks ? Uf2BlockSpans(file) : file.spans;
    std::size_t next = 0;
    while (next < spans.size()) {
        // One group of spans that share a scratch image.
        const std::size_t from = next;
        const std::int64_t lo = spans[from].lo;
        while (next < spans.size() && (next == from || spans[next].hi - lo < kMaxScratchSpan)) {
            ++next;
        }
        const std::vector<StreamSpan> meant(spans.begin() + static_cast<std::ptrdiff_t>(from),
                                            spans.begin() + static_cast<std::ptrdiff_t>(next));
        const std::int64_t first = file.fileBase + lo;
        const std::int64_t last = file.fileBase + meant.back().hi;

        SharedState scratch;
        if (!scratch.NewImage(first, last)) {
            return failed + "no memory for a scratch image of " + AddressToHex(first) + "-" +
                   AddressToHex(last);
        }
        scratch.LoadFilePath = file.path;
        scratch.Progress = progress;
        // Binary alone is placed at the window's start; the others carry
        // their addresses.
        if (copy != nullptr) {
            LoadInputAs(scratch, sink, first, last, *copy, format);
        } else {
            LoadObjectFileAs(scratch, sink, first, last, "readback", format);
        }
        if (scratch.Failed()) {
            return failed + "the file does not read back";
        }

        // Exactly the meant bytes were placed: no more, no fewer.
        std::vector<StreamSpan> placed;
        for (const WrittenRange& r : scratch.Written.Ranges()) {
            const StreamSpan s{r.first - file.fileBase, r.last - file.fileBase};
            if (!placed.empty() && s.lo == placed.back().hi + 1) {
                placed.back().hi = s.hi;
            } else {
                placed.push_back(s);
            }
        }
        if (placed != meant) {
            return failed + "it holds " + SpansText(placed, file.fileBase) + " where " +
                   SpansText(meant, file.fileBase) + " was meant";
        }
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kCompareChunk));
        for (const StreamSpan& s : meant) {
            for (std::int64_t off = s.lo; off <= s.hi; off += kCompareChunk) {
                const auto n = static_cast<std::size_t>(std::min(kCompareChunk, s.hi - off + 1));
                const std::uint8_t* want = nullptr;
                if (blocks) {
                    for (std::size_t i = 0; i < n; ++i) {
                        chunk[i] = Uf2ByteAt(bytes, file, off + static_cast<std::int64_t>(i));
                    }
                    want = chunk.data();
                } else {
                    want = bytes.Get(off, n, chunk.data());
                }
                const std::uint8_t* got = scratch.Buffer.At(file.fileBase + off);
                const auto [w, g] = std::mismatch(want, want + n, got);
                if (w != want + n) {
                    const std::int64_t at = file.fileBase + off + (w - want);
                    return failed + "at " + AddressToHex(at) + " it holds " + HexDigits(*g, 2) +
                           " where " + HexDigits(*w, 2) + " was meant";
                }
            }
        }
    }
    return {};
}

} // namespace quillon
