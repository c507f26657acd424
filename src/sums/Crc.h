#pragma once

#include "sums/CrcModel.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillon {

// How the bytes reach the CRC: as they stand, or as little-endian 32-bit
// words each fed most significant byte first (what a CRC unit does that is
// given the range one word at a time). Word input takes whole words only.
enum class CrcInput { Bytes, Words32 };

// Which code computes: the fastest the processor offers, or the tables
// alone (the reference the faster path is checked against).
enum class CrcPath { Fastest, Tables };

// One CRC model, ready to compute. The register is held in the form the
// tables need: reflected for refin, else aligned to the top of 64 bits, so
// that one code serves every width from 1 to 64.
class Crc {
  public:
    // Multipliers that move a 128-bit block forward by 128 and by 512 bits,
    // for the halves of the block (low half first), and the byte order that
    // turns 16 input bytes into a block. Used by the folding code.
    struct Folding {
        std::uint64_t by128[2];
        std::uint64_t by512[2];
        std::uint8_t shuffle[16];
    };

    explicit Crc(const CrcModel& model, CrcInput input = CrcInput::Bytes);

    const CrcModel& model() const { return model_; }

    std::uint64_t Start() const;
    // Feeds n bytes (a multiple of 4 for word input) to the register.
    std::uint64_t Update(std::uint64_t reg, const std::uint8_t* data, std::size_t n,
                         CrcPath path = CrcPath::Fastest) const;
    // The CRC value: the register reflected as refout asks, xorout applied.
    std::uint64_t Finish(std::uint64_t reg) const;

    std::uint64_t Compute(const std::uint8_t* data, std::size_t n,
                          CrcPath path = CrcPath::Fastest) const {
        return Finish(Update(Start(), data, n, path));
    }

    // Whether CrcPath::Fastest uses carry-less multiplication here.
    static bool HaveFolding();

  private:
    std::uint64_t UpdateTables(std::uint64_t reg, const std::uint8_t* p, std::size_t n,
                               CrcInput input) const;

    CrcModel model_;
    CrcInput input_;
    // tables_[k][b]: the register after byte b followed by k zero bytes.
    std::array<std::array<std::uint64_t, 256>, 8> tables_{};

    Folding folding_{};
};

} // namespace quillon
