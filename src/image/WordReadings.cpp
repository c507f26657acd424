#include "image/WordReadings.h"

#include "base/AddressText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quillon {

namespace {

// The n bytes from address as one number, in either byte order; false when
// they run past the image's end.
bool Word(const BufferArea& image, std::int64_t address, int n, bool bigEndian,
          std::uint64_t& value) {
    if (address + n - 1 > image.Last) {
        return false;
    }
    const std::uint8_t* p = image.At(address);
    value = 0;
    for (int i = 0; i < n; ++i) {
        // Bytes 12 34 give 0x1234 in big-endian order and 0x3412 in little-endian order.
        const std::uint8_t b = p[bigEndian ? i : n - 1 - i];
        value = (value << 8) | b;
    }
    return true;
}

// Narrowing to the same width first keeps just the low bits, so 0xFFFE as int16_t reads as -2.
template <typename Signed> std::string SignedText(std::uint64_t value) {
    using Unsigned = std::make_unsigned_t<Signed>;
    return std::to_string(static_cast<Signed>(static_cast<Unsigned>(value)));
}

std::string FloatText(std::uint64_t value) {
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(value));
    // One word for every NaN: its sign and payload mean nothing to a reader
    // ("-nan" reads as a negative number).
    if (std::isnan(f)) {
        return "NaN";
    }
    char text[32];
    // The shortest text that reads back as the same float.
    const auto result = std::to_chars(text, text + sizeof text, f);
    return {text, result.ptr};
}

} // namespace

WordReadings ReadingsAt(const BufferArea& image, std::int64_t address) {
    WordReadings v;
    const std::uint8_t b = *image.At(address);
    v.hex8 = HexDigits(b, 2);
    v.unsigned8 = std::to_string(b);
    v.signed8 = std::to_string(static_cast<std::int8_t>(b));
    // The highest bit comes first: 5 gives 00000101.
    for (int bit = 7; bit >= 0; --bit) {
        v.binary8 += ((b >> bit) & 1) != 0 ? '1' : '0';
    }
    for (int order = 0; order < 2; ++order) {
        const bool big = order == 1;
        std::uint64_t w = 0;
        const auto fill = [&](int n, std::string& u, std::string& s, auto signedText) {
            if (Word(image, address, n, big, w)) {
                u = std::to_string(w);
                s = signedText(w);
            } else {
                u = s = WordReadings::kAbsent;
            }
        };
        fill(2, v.unsigned16[order], v.signed16[order], SignedText<std::int16_t>);
        fill(4, v.unsigned32[order], v.signed32[order], SignedText<std::int32_t>);
        fill(8, v.unsigned64[order], v.signed64[order], SignedText<std::int64_t>);
        // The bytes are read again because w may now hold the 8-byte value.
        v.float32[order] = Word(image, address, 4, big, w) ? FloatText(w) : WordReadings::kAbsent;
    }
    return v;
}

} // namespace quillon
