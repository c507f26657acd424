#pragma once

#include "compare/ImageCompare.h"
#include "image/WrittenRanges.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The sources that wrote any of first..last, each with the lines it wrote
// there: "a.hex:3-5", "fill", "app.elf .text"; several joined by " + ".
std::string SourcesText(const WrittenRanges& written, std::int64_t first, std::int64_t last);

// The same with file's own name left out: "3-5" for its lines, ".text" for
// a section of it; empty for a file without lines (a binary file).
std::string FileSourcesText(const WrittenRanges& written, std::int64_t first, std::int64_t last,
                            std::string_view file);

// One range as the batch tool prints it:
//   "FIRST-LAST differ: image SOURCE, FILE:LINES"
//   "FIRST-LAST only in the image: SOURCE"
//   "FIRST-LAST only in FILE: LINES"
std::string DifferenceLine(const Difference& d, const WrittenRanges& imageWritten,
                           const WrittenRanges& fileWritten, std::string_view file);

// "FILE: identical" or "FILE: N bytes differ in R ranges, M bytes only in
// the image, K bytes only in FILE".
std::string CompareSummary(const CompareTotals& totals, std::string_view file);

// "FILE: nothing to compare: neither the image nor FILE has a written byte in
// FIRST-LAST": said in place of "identical" when neither side wrote a byte.
std::string NothingToCompareText(std::string_view file, std::int64_t first, std::int64_t last);

} // namespace quillon
