#pragma once

#include "load/LoadContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

// What a DFU load found beside the bytes it placed.
struct DfuSeFindings {
    std::vector<int> alternates;   // the alternate settings of its targets, ascending
    std::int64_t otherTargets = 0; // targets skipped for the alternate setting asked for
    bool withoutPrefix = false;    // a DFU suffix alone: the payload was loaded as binary
};

// Places every element of every target of an open DfuSe file (with alt,
// only those of the targets with that alternate setting) at its address,
// inside the window, moved by the offset. The suffix's CRC must hold ("SUM
// Error"). A file with a DFU suffix and no DfuSe prefix is a plain DFU
// file: its payload is placed as a binary file would be. The whole file is
// checked first: a damaged one fails with a Format Error that names the
// byte offset, and leaves the image as it was.
void ReadDfuSe(LoadContext& context, int fd, std::int64_t fileSize, std::optional<int> alt,
               DfuSeFindings& found);

// Whether bytes begin with the DfuSe prefix's signature.
bool HasDfuSeMagic(const std::uint8_t* bytes, std::size_t n);

} // namespace quillon
