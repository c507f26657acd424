#pragma once

#include "image/SharedState.h"
#include "patch/PatchError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

// The source the written ranges and overlaps name for a pattern fill.
inline constexpr std::string_view kPatternSource = "pattern";

// Sets first..last to pattern (1 to kMaxPatternBytes bytes) over and over
// from first on, the last copy cut at last; first above last is refused
// (the one-byte fill's wrap round the image's end would be a typo here).
// Checked first, and refused it changes nothing. The bytes count as
// written, as padding: what is written over them later is no overlap.
std::optional<PatchRefusal> FillPattern(SharedState& state, std::int64_t first, std::int64_t last,
                                        std::span<const std::uint8_t> pattern);

} // namespace quillon
