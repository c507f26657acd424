#pragma once

#include "load/LineReader.h"
#include "load/LoadContext.h"

#include <string_view>

namespace quillon {

// Reads S-records from lines until the end of the text or the first failure.
void ReadSRecords(LoadContext& context, LineReader& lines);

// Checks and places one data record of kind 1, 2 or 3 (S1, S2, S3). On
// failure the message has been shown and ErrorFlag is -1.
void PlaceSRecord(LoadContext& context, int kind, std::string_view line);

} // namespace quillon
