#pragma once

#include "entry/HexKeyFilter.h"

#include <optional>
#include <string_view>

namespace quillon {

// The CRC parameter fields: values of up to 64 bits in hex, and the width
// in decimal (1 to 64, two digits).
inline std::optional<char> HexKeyFilter16(std::string_view fieldText, char typed) {
    return HexKeyFilter(fieldText, typed, 16);
}

inline std::optional<char> DecimalKeyFilter2(std::string_view fieldText, char typed) {
    if (typed == kBackspace) {
        return typed;
    }
    if (typed >= '0' && typed <= '9' && fieldText.size() < 2) {
        return typed;
    }
    return std::nullopt;
}

} // namespace quillon
