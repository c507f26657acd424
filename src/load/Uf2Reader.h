#pragma once

#include "load/LoadContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

// What a UF2 load found beside the bytes it placed.
struct Uf2Findings {
    std::vector<std::uint32_t> families; // the family IDs its blocks name, ascending
    std::int64_t withoutFamily = 0;      // blocks that name no family
    std::int64_t notMainFlash = 0;       // blocks flagged "not main flash", skipped
    std::int64_t otherFamily = 0;        // blocks skipped for the family asked for
    std::int64_t taken = 0;              // blocks whose payload the load took
};

// Places the payload of every block of an open UF2 file at its target
// address, inside the window, moved by the offset; with family, only the
// blocks of that family. Blocks flagged "not main flash" are skipped. The
// whole file is checked before the first byte is placed: a damaged block
// fails with a Format Error that names its number and byte offset, and
// leaves the image as it was.
void ReadUf2(LoadContext& context, int fd, std::int64_t fileSize,
             std::optional<std::uint32_t> family, Uf2Findings& found);

// Whether bytes begin with the UF2 magic numbers.
bool HasUf2Magic(const std::uint8_t* bytes, std::size_t n);

} // namespace quillon
