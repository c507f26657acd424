#include "sums/Crc.h"

#include "sums/CrcFolding.h"

#include <cstring>

namespace quillon {

namespace {

// Below this the tables are quicker than setting up the folding.
constexpr std::size_t kFoldingMinimum = 64;

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v; // little-endian: the build is for x86-64
}

std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// x^n modulo the polynomial x^width + poly, as a polynomial of degree below
// width (bit i holds the coefficient of x^i).
std::uint64_t PowerOfXMod(unsigned n, const CrcModel& m) {
    const std::uint64_t mask = WidthMask(m.width);
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        const bool carry = ((r >> (m.width - 1)) & 1) != 0;
        r = (r << 1) & mask;
        if (carry) {
            r ^= m.poly;
        }
    }
    return r;
}

} // namespace

Crc::Crc(const CrcModel& model, CrcInput input) : model_(model), input_(input) {
    const int w = model_.width;
    if (model_.refin) {
        const std::uint64_t poly = ReflectBits(model_.poly, w);
        for (unsigned b = 0; b < 256; ++b) {
            std::uint64_t r = b;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r & 1) != 0 ? (r >> 1) ^ poly : r >> 1;
            }
            tables_[0][b] = r;
        }
        for (std::size_t k = 1; k < tables_.size(); ++k) {
            for (unsigned b = 0; b < 256; ++b) {
                const std::uint64_t prev = tables_[k - 1][b];
                tables_[k][b] = (prev >> 8) ^ tables_[0][prev & 0xFF];
            }
        }
    } else {
        const std::uint64_t poly = model_.poly << (64 - w);
        for (unsigned b = 0; b < 256; ++b) {
            std::uint64_t r = std::uint64_t{b} << 56;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r >> 63) != 0 ? (r << 1) ^ poly : r << 1;
            }
            tables_[0][b] = r;
        }
        for (std::size_t k = 1; k < tables_.size(); ++k) {
            for (unsigned b = 0; b < 256; ++b) {
                const std::uint64_t prev = tables_[k - 1][b];
                tables_[k][b] = (prev << 8) ^ tables_[0][prev >> 56];
            }
        }
    }

    // The half of a block that comes first in the input (the low half in
    // reflected order, the high half otherwise) moves 64 bits further. A
    // reflected carry-less product lands one bit lower than its value, which
    // the reflected multipliers make up by one power of x less.
    auto multiplier = [&](unsigned n) {
        return model_.refin ? ReflectBits(PowerOfXMod(n - 1, model_), 64) : PowerOfXMod(n, model_);
    };
    for (unsigned i = 0; i < 2; ++i) {
        const bool lowHalfFirst = model_.refin;
        const unsigned extra = (i == 0) == lowHalfFirst ? 64 : 0;
        folding_.by128[i] = multiplier(128 + extra);
        folding_.by512[i] = multiplier(512 + extra);
    }
    for (unsigned k = 0; k < 16; ++k) {
        const unsigned s = model_.refin ? k : 15 - k;
        folding_.shuffle[k] =
            static_cast<std::uint8_t>(input_ == CrcInput::Words32 ? 4 * (s / 4) + 3 - s % 4 : s);
    }
}

bool Crc::HaveFolding() {
    return detail::HaveClmulFolding();
}

std::uint64_t Crc::Start() const {
    return model_.refin ? ReflectBits(model_.init, model_.width)
                        : model_.init << (64 - model_.width);
}

std::uint64_t Crc::Finish(std::uint64_t reg) const {
    const int w = model_.width;
    const std::uint64_t value = model_.refin ? reg : reg >> (64 - w);
    const std::uint64_t out = model_.refin == model_.refout ? value : ReflectBits(value, w);
    return (out ^ model_.xorout) & WidthMask(w);
}

std::uint64_t Crc::Update(std::uint64_t reg, const std::uint8_t* data, std::size_t n,
                          CrcPath path) const {
    if (path == CrcPath::Fastest && n >= kFoldingMinimum && detail::HaveClmulFolding()) {
        std::uint8_t rest[16];
        const std::size_t folded = detail::FoldBlocks(folding_, model_.refin, reg, data, n, rest);
        reg = UpdateTables(0, rest, sizeof rest, CrcInput::Bytes);
        data += folded;
        n -= folded;
    }
    return UpdateTables(reg, data, n, input_);
}

std::uint64_t Crc::UpdateTables(std::uint64_t reg, const std::uint8_t* p, std::size_t n,
                                CrcInput input) const {
    const auto& t = tables_;
    const bool words = input == CrcInput::Words32;
    // Eight input bytes as the register sees them: in stream order for the
    // reflected register (low byte first), most significant first otherwise.
    auto eight = [&](const std::uint8_t* q) -> std::uint64_t {
        if (!words) {
            return model_.refin ? Load64(q) : __builtin_bswap64(Load64(q));
        }
        const std::uint64_t a = Load32(q);
        const std::uint64_t b = Load32(q + 4);
        return model_.refin
                   ? __builtin_bswap32(static_cast<std::uint32_t>(a)) |
                         std::uint64_t{__builtin_bswap32(static_cast<std::uint32_t>(b))} << 32
                   : a << 32 | b;
    };
    if (model_.refin) {
        for (; n >= 8; n -= 8, p += 8) {
            const std::uint64_t x = reg ^ eight(p);
            reg = t[7][x & 0xFF] ^ t[6][(x >> 8) & 0xFF] ^ t[5][(x >> 16) & 0xFF] ^
                  t[4][(x >> 24) & 0xFF] ^ t[3][(x >> 32) & 0xFF] ^ t[2][(x >> 40) & 0xFF] ^
                  t[1][(x >> 48) & 0xFF] ^ t[0][x >> 56];
        }
    } else {
        for (; n >= 8; n -= 8, p += 8) {
            const std::uint64_t x = reg ^ eight(p);
            reg = t[7][x >> 56] ^ t[6][(x >> 48) & 0xFF] ^ t[5][(x >> 40) & 0xFF] ^
                  t[4][(x >> 32) & 0xFF] ^ t[3][(x >> 24) & 0xFF] ^ t[2][(x >> 16) & 0xFF] ^
                  t[1][(x >> 8) & 0xFF] ^ t[0][x & 0xFF];
        }
    }
    // At most one word (or seven bytes) is left.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = words ? p[(i & ~std::size_t{3}) + 3 - (i & 3)] : p[i];
        reg =
            model_.refin ? (reg >> 8) ^ t[0][(reg ^ b) & 0xFF] : (reg << 8) ^ t[0][(reg >> 56) ^ b];
    }
    return reg;
}

} // namespace quillon
