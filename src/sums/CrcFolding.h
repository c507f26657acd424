#pragma once

#include "sums/Crc.h"

#include <cstddef>
#include <cstdint>

namespace quillon::detail {

// Whether the processor has carry-less multiplication (and the byte shuffle
// the folding needs); false when the build leaves the SIMD code out.
bool HaveClmulFolding();

// Folds the whole 16-byte blocks of the n >= 64 bytes at data, the register
// reg XORed into the first of them, down to one block, written to rest in
// input order: the CRC of rest from a zero register equals the register
// after those blocks. Returns how many bytes were folded (a multiple of 16).
std::size_t FoldBlocks(const Crc::Folding& folding, bool reflected, std::uint64_t reg,
                       const std::uint8_t* data, std::size_t n, std::uint8_t rest[16]);

} // namespace quillon::detail
