#pragma once

#include "image/WrittenRanges.h"

#include <QString>

namespace quillon::ui {

// How the View windows name what wrote a range: a file by its name (without
// directory) and lines ("prog.hex lines 2-40"), a fill by its operation.
QString SourceText(const WrittenRanges& written, SourceId source, std::uint32_t firstLine,
                   std::uint32_t lastLine);
// The same with a file's full path, for tooltips.
QString SourceTextLong(const WrittenRanges& written, SourceId source, std::uint32_t firstLine,
                       std::uint32_t lastLine);

QString AddressText(std::int64_t address);

} // namespace quillon::ui
