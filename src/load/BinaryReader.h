#pragma once

#include "load/LoadContext.h"

#include <cstdint>

namespace quillon {

// Places the bytes of an open file of fileSize bytes from windowFirst +
// LoadOffset on, keeping those inside the window. Bytes beyond the window
// are not read.
void ReadBinary(LoadContext& context, int fd, std::int64_t fileSize);

} // namespace quillon
