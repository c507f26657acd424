#pragma once

#include "load/LoadContext.h"

#include <cstdint>

namespace quillon {

// Places the bytes of an open ELF file (ELF32 or ELF64, either byte order)
// as a linker's load image: every allocated section with contents that lies
// in a PT_LOAD segment, at its load address (the segment's physical address
// plus the section's place in it), inside the window, moved by the offset.
// Each section is a source of its own, "FILE NAME". The whole file is checked
// before the first byte is placed: a damaged file fails with a Format Error
// and leaves the image as it was.
void ReadElf(LoadContext& context, int fd, std::int64_t fileSize);

// Whether bytes begin with the ELF magic number.
bool HasElfMagic(const char* bytes, std::size_t n);

} // namespace quillon
