/*
 * Holds the ranges handed over by set and finds neighbours by binary search on their first
 * address. The ranges are kept in the order given, so set must receive them sorted by first. A set
 * signals changed even for equal ranges; a clear signals only when there was something to drop.
 */
#include "ui/widgets/DifferenceMarks.h"

#include <algorithm>

namespace quillon::ui {

QColor DifferenceMarks::ColourOf(DifferenceKind kind) {
    switch (kind) {
    case DifferenceKind::Differ:
        return kDiffer;
    case DifferenceKind::OnlyInImage:
        return kOnlyInImage;
    case DifferenceKind::OnlyInFile:
        return kOnlyInFile;
    }
    return kDiffer;
}

void DifferenceMarks::set(std::vector<Difference> ranges) {
    ranges_ = std::move(ranges);
    emit changed();
}

void DifferenceMarks::clear() {
    if (!ranges_.empty()) {
        ranges_.clear();
        emit changed();
    }
}

// With ranges beginning at 10, 20 and 30, after(20) gives the one at 30 and before(20) the one at
// 10: a range beginning exactly at address counts for neither.
std::optional<Difference> DifferenceMarks::after(std::int64_t address) const {
    const auto it =
        std::upper_bound(ranges_.begin(), ranges_.end(), address,
                         [](std::int64_t a, const Difference& d) { return a < d.first; });
    if (it == ranges_.end()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<Difference> DifferenceMarks::before(std::int64_t address) const {
    auto it = std::lower_bound(ranges_.begin(), ranges_.end(), address,
                               [](const Difference& d, std::int64_t a) { return d.first < a; });
    if (it == ranges_.begin()) {
        return std::nullopt;
    }
    return *--it;
}

} // namespace quillon::ui
