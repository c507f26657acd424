#pragma once

#include "export/ExportBytes.h"
#include "export/ExportOptions.h"
#include "export/Exporter.h"
#include "export/LineText.h"
#include "save/SafeFile.h"

#include <cstdint>
#include <vector>

namespace quillon {

// The writers of the formats File Save does not write. Each writes one
// planned file whole into out; a failed write shows in out. going is asked
// now and then with the data bytes written so far; when it says stop, the
// writer stops where it is and the file is not to be kept.

void WriteUf2(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
              const ExportOptions& o, const ExportGoing& going);
void WriteDfuSe(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
                const ExportOptions& o, const ExportGoing& going);
void WriteTiTxt(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file, bool crlf,
                const ExportGoing& going);
void WriteCArray(SafeFile& out, const ExportBytes& bytes, const PlannedFile& file,
                 const ExportOptions& o, const ExportGoing& going);

// The 256-byte blocks a UF2 export of file writes, as stream offsets
// (relative to file.fileBase; the first may start below 0), joined where
// they touch: what reading the file back places.
std::vector<StreamSpan> Uf2BlockSpans(const PlannedFile& file);
// The byte a UF2 block holds at stream offset off: the stream's, or FF
// outside it.
inline std::uint8_t Uf2ByteAt(const ExportBytes& bytes, const PlannedFile& file, std::int64_t off) {
    if (off < 0 || off >= file.streamSize) {
        return 0xFF;
    }
    std::uint8_t b = 0;
    bytes.CopyTo(off, 1, &b);
    return b;
}

} // namespace quillon
