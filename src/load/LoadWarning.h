#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Something a load noticed that is no failure but that its user should be
// told: the text without the file's name, and the line it is about (0 for
// the file as a whole). The front ends name the file.
struct LoadWarning {
    std::int64_t line = 0;
    std::string text;
};

} // namespace quillon
