#pragma once

#include <QString>
#include <cstdint>

namespace quillon::ui {

// "1 step", "3 overlaps": a count as the status line tells it.
QString CountedText(std::uint64_t n, const char* what);

} // namespace quillon::ui
