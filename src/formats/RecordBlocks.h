#pragma once

#include "formats/SafeFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillon {

// The text of a save as numbered records. Record r's place in the file
// follows from the records before it alone, so blocks of records can be
// formatted apart, in any order, and written in order.
struct RecordText {
    std::int64_t records = 0;
    // An upper bound on one record's text, an address record before it
    // included.
    std::size_t maxRecordBytes = 0;
    // Writes records [r0, r1) at out and returns the end of what it wrote.
    std::function<char*(std::int64_t r0, std::int64_t r1, char* out)> format;
};

// Writes every record of text to out, in order. Large saves are formatted
// in blocks on ThreadPool::Shared() while the calling thread writes the
// finished blocks; at most a few MiB of text are held at once. Stops at the
// first failed write (out.ok() turns false).
void WriteRecordText(SafeFile& out, const RecordText& text);

} // namespace quillon
