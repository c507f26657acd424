/*
 * Puts the results of a compare into words: the sources behind a range of addresses, one
 * difference, the summary of a whole compare, and the notice that neither side had anything to
 * compare. DifferenceLine takes its sources from SourcesText or FileSourcesText. Both gather them
 * with SourcesOf and string them together with Joined, and differ only in the function that names
 * one source. A source's id is looked up in the same WrittenRanges it was read from, so the
 * image's ranges and the file's must not be swapped.
 */
#include "compare/CompareText.h"

#include "base/AddressText.h"

#include <algorithm>
#include <vector>

namespace quillon {

namespace {

// A range the size of the image can have written ranges by the million:
// a few sources name it well enough.
constexpr std::size_t kMaxSourcesNamed = 3;

struct SourceLines {
    SourceId source = kNoSource;
    std::uint32_t firstLine = 0;
    std::uint32_t lastLine = 0;
};

// The different sources in the order the walk meets them; more tells that at least one further
// source found no room.
struct SourceList {
    std::vector<SourceLines> named;
    bool more = false;
};

SourceList SourcesOf(const WrittenRanges& written, std::int64_t first, std::int64_t last) {
    SourceList list;
    const std::vector<WrittenRange>& ranges = written.Ranges();
    for (std::size_t i = written.FirstEndingAtOrAfter(first);
         i < ranges.size() && ranges[i].first <= last; ++i) {
        const WrittenRange& r = ranges[i];
        // The lines of the records that wrote the part in first..last, where
        // they are known; else those of the whole written range.
        std::uint32_t low = r.firstLine;
        std::uint32_t high = r.lastLine;
        if (r.lastLine != 0 &&
            !written.Lines().LinesOf(std::max(first, r.first), std::min(last, r.last), low, high)) {
            // Both go back to the range's own lines, whatever the lookup that failed left in them.
            low = r.firstLine;
            high = r.lastLine;
        }
        auto it = std::find_if(list.named.begin(), list.named.end(),
                               [&](const SourceLines& s) { return s.source == r.source; });
        if (it != list.named.end()) {
            // A low of 0 is no line, and the minimum would let it wipe out a first line already
            // known.
            if (low != 0) {
                it->firstLine = it->firstLine == 0 ? low : std::min(it->firstLine, low);
            }
            it->lastLine = std::max(it->lastLine, high);
        } else if (list.named.size() < kMaxSourcesNamed) {
            list.named.push_back({r.source, low, high});
        } else {
            // The walk goes on, since a later range may still widen the lines of a source already
            // named.
            list.more = true;
        }
    }
    return list;
}

std::string LinesText(const SourceLines& s) {
    if (s.firstLine == 0 || s.firstLine == s.lastLine) {
        return s.lastLine == 0 ? std::string{} : std::to_string(s.lastLine);
    }
    return std::to_string(s.firstLine) + '-' + std::to_string(s.lastLine);
}

template <typename Name>
std::string Joined(const WrittenRanges& written, const SourceList& list, Name&& name) {
    std::string out;
    for (const SourceLines& s : list.named) {
        const std::string one = name(written.Source(s.source), s);
        // Skipped before the separator is added, so that a source without a text leaves no stray "
        // + " between its neighbours.
        if (one.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += " + ";
        }
        out += one;
    }
    if (list.more) {
        out += " + more";
    }
    return out;
}

std::string Span(const Difference& d) {
    return AddressToHex(d.first) + '-' + AddressToHex(d.last);
}

} // namespace

std::string SourcesText(const WrittenRanges& written, std::int64_t first, std::int64_t last) {
    return Joined(written, SourcesOf(written, first, last),
                  [](const WriteSource& source, const SourceLines& s) {
                      switch (source.kind) {
                      case SourceKind::Fill:
                          return std::string("fill");
                      case SourceKind::File: {
                          const std::string lines = LinesText(s);
                          return lines.empty() ? source.name : source.name + ':' + lines;
                      }
                      case SourceKind::Pattern:
                      case SourceKind::Operation:
                          return source.name;
                      }
                      return source.name;
                  });
}

std::string FileSourcesText(const WrittenRanges& written, std::int64_t first, std::int64_t last,
                            std::string_view file) {
    return Joined(written, SourcesOf(written, first, last),
                  [&](const WriteSource& source, const SourceLines& s) {
                      std::string_view name = source.name;
                      // With file "app.elf", the source "app.elf .text" becomes ".text", and
                      // "app.elf" itself becomes empty, which leaves just its lines, if there are
                      // any.
                      if (name.starts_with(file)) {
                          name.remove_prefix(file.size());
                          if (name.starts_with(' ')) {
                              name.remove_prefix(1);
                          }
                      }
                      std::string lines = LinesText(s);
                      if (name.empty()) {
                          return lines;
                      }
                      return lines.empty() ? std::string(name) : std::string(name) + ':' + lines;
                  });
}

std::string DifferenceLine(const Difference& d, const WrittenRanges& imageWritten,
                           const WrittenRanges& fileWritten, std::string_view file) {
    switch (d.kind) {
    case DifferenceKind::Differ:
        // The file's side keeps its name here, because nothing else in this line tells which file
        // it is. In the only-in-file line the name already stands before the colon.
        return Span(d) + " differ: image " + SourcesText(imageWritten, d.first, d.last) + ", " +
               SourcesText(fileWritten, d.first, d.last);
    case DifferenceKind::OnlyInImage:
        return Span(d) + " only in the image: " + SourcesText(imageWritten, d.first, d.last);
    case DifferenceKind::OnlyInFile: {
        const std::string lines = FileSourcesText(fileWritten, d.first, d.last, file);
        return Span(d) + " only in " + std::string(file) +
               (lines.empty() ? std::string{} : ": " + lines);
    }
    }
    return {};
}

std::string CompareSummary(const CompareTotals& t, std::string_view file) {
    const std::string name(file);
    if (t.Identical()) {
        return name + ": identical";
    }
    const auto count = [](std::uint64_t n, const char* what) {
        return std::to_string(n) + ' ' + what + (n == 1 ? "" : "s");
    };
    // The verb follows the number of bytes, not of ranges: "1 byte differs in 1 range", but "5
    // bytes differ in 1 range".
    return name + ": " + count(t.differBytes, "byte") +
           (t.differBytes == 1 ? " differs in " : " differ in ") + count(t.differRanges, "range") +
           ", " + count(t.imageOnlyBytes, "byte") + " only in the image, " +
           count(t.fileOnlyBytes, "byte") + " only in " + name;
}

std::string NothingToCompareText(std::string_view file, std::int64_t first, std::int64_t last) {
    return std::string(file) + ": nothing to compare: neither the image nor " + std::string(file) +
           " has a written byte in " + AddressToHex(first) + '-' + AddressToHex(last);
}

} // namespace quillon
