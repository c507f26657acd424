#pragma once

#include "base/AddressText.h"

#include <cstdint>
#include <string>

namespace quillon::test {

// count bytes as upper-case digit pairs.
inline std::string HexOf(const std::uint8_t* bytes, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += HexDigits(bytes[i], 2);
    }
    return out;
}

} // namespace quillon::test
