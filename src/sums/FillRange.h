#pragma once

#include "image/BufferArea.h"

#include <cstdint>

namespace quillon {

// Sets first..last to data. When first > last the range wraps around the end
// of the image: first..Last, then First..last. Both addresses must lie inside
// the image and data in 0..255.
void FillRange(BufferArea& area, std::int64_t first, std::int64_t last, int data);

} // namespace quillon
