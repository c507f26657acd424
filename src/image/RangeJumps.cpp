/*
 * Finds the neighbouring range start by binary search, relying on the ranges being sorted by first
 * address.
 */
#include "image/RangeJumps.h"

#include <algorithm>

namespace quillon {

std::optional<std::int64_t> NextRangeStart(const WrittenRanges& written, std::int64_t address) {
    const std::vector<WrittenRange>& ranges = written.Ranges();
    // With ranges starting at 100 and 200, address 100 gives 200: <= passes over a range starting
    // at address itself.
    const auto it = std::partition_point(ranges.begin(), ranges.end(),
                                         [&](const WrittenRange& r) { return r.first <= address; });
    if (it == ranges.end()) {
        return std::nullopt;
    }
    return it->first;
}

std::optional<std::int64_t> PreviousRangeStart(const WrittenRanges& written, std::int64_t address) {
    const std::vector<WrittenRange>& ranges = written.Ranges();
    const auto it = std::partition_point(ranges.begin(), ranges.end(),
                                         [&](const WrittenRange& r) { return r.first < address; });
    // No range starts before address.
    if (it == ranges.begin()) {
        return std::nullopt;
    }
    return std::prev(it)->first;
}

} // namespace quillon
