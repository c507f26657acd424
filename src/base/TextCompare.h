#pragma once

#include <cstddef>
#include <string_view>

namespace quillon {

// Equal but for the case of ASCII letters, which is all the case the
// program's fixed texts (choices, extensions, record types) have. Other bytes,
// UTF-8 sequences included, must match exactly.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace quillon
