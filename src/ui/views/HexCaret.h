#pragma once

#include <algorithm>
#include <cstdint>

namespace quillon::ui {

// Where the Hex View's caret goes for each movement key, in an image of
// first..last shown 16 bytes a row from 16-byte boundaries. Kept apart from
// the widget so that the rules can be checked without one.
enum class CaretMove {
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    RowStart,
    RowEnd,
    ImageStart,
    ImageEnd,
};

inline constexpr std::int64_t kHexRowBytes = 16;

// The first address of the row that shows address (rows start at multiples
// of 16, also before an image's first byte).
constexpr std::int64_t RowStartOf(std::int64_t address) {
    return address - (address % kHexRowBytes + kHexRowBytes) % kHexRowBytes;
}

// A move past the image's edge stops at its first or last byte.
constexpr std::int64_t MoveCaret(std::int64_t caret, CaretMove move, std::int64_t first,
                                 std::int64_t last, std::int64_t pageRows) {
    const std::int64_t page = std::max<std::int64_t>(1, pageRows) * kHexRowBytes;
    std::int64_t to = caret;
    switch (move) {
    case CaretMove::Left:
        to = caret - 1;
        break;
    case CaretMove::Right:
        to = caret + 1;
        break;
    case CaretMove::Up:
        to = caret - kHexRowBytes;
        break;
    case CaretMove::Down:
        to = caret + kHexRowBytes;
        break;
    case CaretMove::PageUp:
        to = caret - page;
        break;
    case CaretMove::PageDown:
        to = caret + page;
        break;
    case CaretMove::RowStart:
        to = RowStartOf(caret);
        break;
    case CaretMove::RowEnd:
        to = RowStartOf(caret) + kHexRowBytes - 1;
        break;
    case CaretMove::ImageStart:
        to = first;
        break;
    case CaretMove::ImageEnd:
        to = last;
        break;
    }
    return std::clamp(to, first, last);
}

} // namespace quillon::ui
