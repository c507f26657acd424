#pragma once

#include "records/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillon::uf2 {

// One UF2 block: 512 bytes, a 32-byte header of eight little-endian words,
// up to 476 payload bytes and an end magic number in the last word. The
// format was made so that a boot loader can take each block alone.
inline constexpr std::size_t kBlockSize = 512;
inline constexpr std::size_t kDataAt = 32;
inline constexpr std::size_t kDataRoom = 476;
inline constexpr std::size_t kEndMagicAt = 508;
inline constexpr std::uint32_t kMagicStart0 = 0x0A324655; // "UF2\n"
inline constexpr std::uint32_t kMagicStart1 = 0x9E5D5157;
inline constexpr std::uint32_t kMagicEnd = 0x0AB16F30;

// Header words by their byte offset.
inline constexpr std::size_t kMagic0At = 0;
inline constexpr std::size_t kMagic1At = 4;
inline constexpr std::size_t kFlagsAt = 8;
inline constexpr std::size_t kTargetAt = 12;
inline constexpr std::size_t kPayloadSizeAt = 16;
inline constexpr std::size_t kBlockNoAt = 20;
inline constexpr std::size_t kNumBlocksAt = 24;
inline constexpr std::size_t kFamilyAt = 28; // the family ID, or the file size

inline constexpr std::uint32_t kFlagNotMainFlash = 0x00000001;
inline constexpr std::uint32_t kFlagFileContainer = 0x00001000;
inline constexpr std::uint32_t kFlagFamilyId = 0x00002000;

// What our writer puts in a block: the payload size boot loaders expect.
inline constexpr std::uint32_t kWrittenPayload = 256;

struct Header {
    std::uint32_t flags = 0;
    std::uint32_t target = 0;
    std::uint32_t payloadSize = 0;
    std::uint32_t blockNo = 0;
    std::uint32_t numBlocks = 0;
    std::uint32_t familyOrSize = 0;

    bool HasFamily() const { return (flags & kFlagFamilyId) != 0; }
};

enum class BlockDefect {
    None,
    StartMagic,       // the first two words are not the UF2 magic numbers
    EndMagic,         // the last word is not the end magic number
    PayloadTooLarge,  // more than 476 payload bytes
    PastAddressSpace, // target plus payload size runs past FFFFFFFF
    FileContainer,    // the block holds part of a file, not flash contents
};

// Reads a block's header and checks what a reader must before it takes the
// payload.
inline BlockDefect DecodeBlock(const std::uint8_t* block, Header& h) {
    if (Le32(block + kMagic0At) != kMagicStart0 || Le32(block + kMagic1At) != kMagicStart1) {
        return BlockDefect::StartMagic;
    }
    if (Le32(block + kEndMagicAt) != kMagicEnd) {
        return BlockDefect::EndMagic;
    }
    h.flags = Le32(block + kFlagsAt);
    h.target = Le32(block + kTargetAt);
    h.payloadSize = Le32(block + kPayloadSizeAt);
    h.blockNo = Le32(block + kBlockNoAt);
    h.numBlocks = Le32(block + kNumBlocksAt);
    h.familyOrSize = Le32(block + kFamilyAt);
    if ((h.flags & kFlagFileContainer) != 0) {
        return BlockDefect::FileContainer;
    }
    if (h.payloadSize > kDataRoom) {
        return BlockDefect::PayloadTooLarge;
    }
    if (h.payloadSize > 0 && h.target > 0xFFFFFFFFU - (h.payloadSize - 1)) {
        return BlockDefect::PastAddressSpace;
    }
    return BlockDefect::None;
}

// Writes a whole block: the header, payload (h.payloadSize bytes), zeros up
// to the end magic, the end magic.
inline void EncodeBlock(std::uint8_t* block, const Header& h, const std::uint8_t* payload) {
    PutLe32(block + kMagic0At, kMagicStart0);
    PutLe32(block + kMagic1At, kMagicStart1);
    PutLe32(block + kFlagsAt, h.flags);
    PutLe32(block + kTargetAt, h.target);
    PutLe32(block + kPayloadSizeAt, h.payloadSize);
    PutLe32(block + kBlockNoAt, h.blockNo);
    PutLe32(block + kNumBlocksAt, h.numBlocks);
    PutLe32(block + kFamilyAt, h.familyOrSize);
    std::memcpy(block + kDataAt, payload, h.payloadSize);
    std::memset(block + kDataAt + h.payloadSize, 0, kDataRoom - h.payloadSize);
    PutLe32(block + kEndMagicAt, kMagicEnd);
}

} // namespace quillon::uf2
