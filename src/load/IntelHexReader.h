#pragma once

#include "load/LineReader.h"
#include "load/LoadContext.h"

namespace quillon {

// Reads Intel HEX records from lines until the end of the text or the first
// failure, placing data records inside the window. base: the address base
// an 02/04 record before the lines set, 0 at a file's start.
void ReadIntelHex(LoadContext& context, LineReader& lines, std::int64_t base = 0);

} // namespace quillon
