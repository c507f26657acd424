#pragma once

#include "base/TextCompare.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillon {

// The choice whose name is text, in any letter case; nothing when none is.
template <typename Choice, std::size_t N>
std::optional<Choice> ParseChoice(const std::array<Choice, N>& choices, const char* (*name)(Choice),
                                  std::string_view text) {
    for (Choice choice : choices) {
        if (EqualsIgnoringCase(text, name(choice))) {
            return choice;
        }
    }
    return std::nullopt;
}

} // namespace quillon
