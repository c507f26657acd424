#pragma once

#include "image/SharedState.h"
#include "patch/PatchError.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillon {

// The source the written ranges and overlaps name for every put.
inline constexpr std::string_view kPutSource = "put";

// The puts: each checks first and, refused, changes nothing; else writes its
// bytes from address on, counts them as written (written bytes they change
// are overlaps) and adds itself to the image's steps.

// bytes as given.
std::optional<PatchRefusal> PutBytes(SharedState& state, std::int64_t address,
                                     std::span<const std::uint8_t> bytes);

// A width of 1, 2, 4 or 8 bytes, and a value that fits it.
std::optional<PatchRefusal> CheckNumber(std::uint64_t value, int width);

// value in width bytes, in the given order.
std::optional<PatchRefusal> PutNumber(SharedState& state, std::int64_t address, std::uint64_t value,
                                      int width, ByteOrder order);

// The bytes of text as they are (UTF-8 stays UTF-8), then a 00 byte when nul.
std::optional<PatchRefusal> PutString(SharedState& state, std::int64_t address,
                                      std::string_view text, bool nul);

} // namespace quillon
