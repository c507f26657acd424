#pragma once

#include "image/SharedState.h"

#include <cstdint>

namespace quillon {

// The names fills give the ranges they write.
inline constexpr const char* kBlockStoreSource = "Block Store";
inline constexpr const char* kFillGapsSource = "Fill Gaps";

// Block Store: FillRange, and first..last (wrapping as it wraps) marked
// written by the fill.
void StoreBlock(SharedState& state, std::int64_t first, std::int64_t last, int data);

// Sets every byte of first..last (wrapping as FillRange does) that nothing
// has written to data, and marks those bytes written. Returns how many bytes
// it set.
std::int64_t FillGaps(SharedState& state, std::int64_t first, std::int64_t last, int data);

} // namespace quillon
