#pragma once

#include "image/SharedState.h"
#include "patch/PatchError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

// The source the written ranges and overlaps name for the Hex View's edits.
inline constexpr std::string_view kEditSource = "edit";

// Bytes typed or pasted into the Hex View from address on: checked as a put
// is (refused, nothing changes), written as the source "edit", and logged
// as a put, so that the command made of the log writes the same bytes. With
// carryOn, and the log ending in a put these bytes overwrite the end of or
// follow on from, they become part of that put: a run of typing is one put.
std::optional<PatchRefusal> EditBytes(SharedState& state, std::int64_t address,
                                      std::span<const std::uint8_t> bytes, bool carryOn);

} // namespace quillon
