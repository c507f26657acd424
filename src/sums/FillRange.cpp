#include "sums/FillRange.h"

#include <cstring>

namespace quillon {

void FillRange(BufferArea& area, std::int64_t first, std::int64_t last, int data) {
    const auto value = static_cast<unsigned char>(data);
    if (first <= last) {
        std::memset(area.At(first), value, static_cast<std::size_t>(last - first + 1));
        return;
    }
    // Wraps around the end of the image; the bytes between last and first stay.
    std::memset(area.At(first), value, static_cast<std::size_t>(area.Last - first + 1));
    std::memset(area.At(area.First), value, static_cast<std::size_t>(last - area.First + 1));
}

} // namespace quillon
