#pragma once

#include <string_view>

namespace quillon::ui {

// What keys::WatchFiles holds while Tools -> Watch Files is ticked.
inline constexpr std::string_view kWatchOn = "1";

} // namespace quillon::ui
