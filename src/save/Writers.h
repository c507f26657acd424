#pragma once

#include "base/Message.h"
#include "image/SharedState.h"
#include "save/RecordBlocks.h"
#include "sums/SumValues.h"

#include <string>

namespace quillon {

// Each writer writes state.SaveFirstAddr..state.SaveLastAddr (inside the image,
// first <= last) to filePath. A file of that name is replaced only once the new
// one is complete: it is written to a temporary file in the same directory and
// renamed over the target. Any failure shows one message naming the file and
// sets ErrorFlag; the old file, if any, stays as it was and no partial file is
// left behind.

// Intel HEX, state.SaveRecordLength data bytes per record (1..FF, else
// MessageKind::HexRecordLength).
void WriteHexFile(SharedState& state, MessageSink& sink, const std::string& filePath);
// The raw bytes of the range.
void WriteBinFile(SharedState& state, MessageSink& sink, const std::string& filePath);
// S1/S2/S3 records and S9. Clears ErrorFlag when it starts; "Record Length
// Error!" when a record's count would exceed FF.
void WriteSRecordFile(SharedState& state, MessageSink& sink, const std::string& filePath);
// The three-line SUM file holding the range's value by method.
void WriteSumFile(SharedState& state, MessageSink& sink, const std::string& filePath,
                  SumMethod method);

// The records of a HEX or S-record save of state's range (as the writers
// above write them, without the end record), to be formatted without a file.
// Valid while state lives and its save values stay.
RecordText HexRecordText(const SharedState& state);
RecordText SRecordText(const SharedState& state);

} // namespace quillon
