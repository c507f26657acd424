#pragma once

#include "save/SafeFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillon {

// The text of a save as numbered records. Record r's text follows from the
// records before it alone, so any run of records can be formatted apart
// (the benchmarks format blocks of them on several threads).
struct RecordText {
    std::int64_t records = 0;
    // An upper bound on one record's text, an address record before it
    // included.
    std::size_t maxRecordBytes = 0;
    // Writes records [r0, r1) at out and returns the end of what it wrote.
    std::function<char*(std::int64_t r0, std::int64_t r1, char* out)> format;
};

// Writes every record of text to out, in order, in blocks formatted straight
// into the file's buffer. Stops at the first failed write (out.ok() turns
// false).
void WriteRecordText(SafeFile& out, const RecordText& text);

} // namespace quillon
