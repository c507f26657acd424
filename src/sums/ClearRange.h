#pragma once

#include "image/SharedState.h"

#include <cstdint>

namespace quillon {

// Clear Range: first..last (first <= last, inside the image) back to what
// a new image holds there: every byte FF, nothing written, and the overlaps
// recorded inside it dropped. A step of the image's log.
void ClearRange(SharedState& state, std::int64_t first, std::int64_t last);

} // namespace quillon
