#pragma once

#include "formats/LineReader.h"
#include "formats/LoadContext.h"

namespace quillon {

// Reads Intel HEX records from lines until the end of the text or the first
// failure, placing data records inside the window.
void ReadIntelHex(LoadContext& context, LineReader& lines);

} // namespace quillon
