#pragma once

#include "load/LoadContext.h"

#include <cstddef>
#include <cstdint>

namespace quillon {

// Places the bytes of an open TI-TXT file: each "@ADDR" line sets the
// address of the bytes that follow it, inside the window, moved by the
// offset. "q" ends the file; without it the file is read to its end. The
// whole file is checked before the first byte is placed: a line it cannot
// use fails with a Format Error at that line, and the image stays as it
// was.
void ReadTiTxt(LoadContext& context, int fd, std::int64_t fileSize);

// Whether the first line of text is an @ address line (for the warning
// about a file the rule loads as binary).
bool LooksLikeTiTxt(const std::uint8_t* bytes, std::size_t n);

} // namespace quillon
