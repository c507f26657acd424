#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quillon {

// What a step changed in a vector, and only that: the elements from at on,
// up to the last kept ones, which the step left as they were. other holds
// the changed elements of the side not in place (before the step while it
// is done, after it while it is undone).
template <typename T, typename Held = std::vector<T>> struct SpanChange {
    std::size_t at = 0;
    std::size_t kept = 0;
    Held other;

    bool Empty(std::size_t size) const { return other.empty() && size - kept == at; }
    // The larger of the two sides, in elements.
    std::size_t Largest(std::size_t size) const { return std::max(other.size(), size - kept - at); }
};

// The change from shadow (the vector as it was) to now, after which shadow
// is now again: the elements both share at the start and at the end are
// left out, the ones between taken out of shadow into the change.
template <typename Held, typename T, typename Same>
SpanChange<T, Held> TakeChange(std::vector<T>& shadow, const std::vector<T>& now, Same same) {
    SpanChange<T, Held> change;
    const std::size_t common = std::min(shadow.size(), now.size());
    std::size_t at = 0;
    while (at < common && same(shadow[at], now[at])) {
        ++at;
    }
    std::size_t kept = 0;
    while (kept < common - at &&
           same(shadow[shadow.size() - 1 - kept], now[now.size() - 1 - kept])) {
        ++kept;
    }
    change.at = at;
    change.kept = kept;
    const auto from = shadow.begin() + static_cast<std::ptrdiff_t>(at);
    const auto to = shadow.end() - static_cast<std::ptrdiff_t>(kept);
    change.other.assign(std::make_move_iterator(from), std::make_move_iterator(to));
    const auto nowFrom = now.begin() + static_cast<std::ptrdiff_t>(at);
    const auto nowTo = now.end() - static_cast<std::ptrdiff_t>(kept);
    if (to - from == nowTo - nowFrom) {
        std::copy(nowFrom, nowTo, from);
    } else {
        const auto where = shadow.erase(from, to);
        shadow.insert(where, nowFrom, nowTo);
    }
    return change;
}

// Puts the other side of change in place in v and keeps v's side in it.
template <typename T, typename Held>
void SwapChange(std::vector<T>& v, SpanChange<T, Held>& change) {
    const auto from = v.begin() + static_cast<std::ptrdiff_t>(change.at);
    const auto to = v.end() - static_cast<std::ptrdiff_t>(change.kept);
    if (to - from == static_cast<std::ptrdiff_t>(change.other.size())) {
        std::swap_ranges(from, to, change.other.begin());
        return;
    }
    Held mine(std::make_move_iterator(from), std::make_move_iterator(to));
    const auto where = v.erase(from, to);
    v.insert(where, std::make_move_iterator(change.other.begin()),
             std::make_move_iterator(change.other.end()));
    change.other = std::move(mine);
}

// The same change made in shadow, which was v before SwapChange: shadow
// becomes v again.
template <typename T, typename Held>
void FollowChange(std::vector<T>& shadow, const std::vector<T>& v,
                  const SpanChange<T, Held>& change) {
    const std::size_t mine = change.other.size();
    const auto from = shadow.begin() + static_cast<std::ptrdiff_t>(change.at);
    const auto to = from + static_cast<std::ptrdiff_t>(mine);
    const auto vFrom = v.begin() + static_cast<std::ptrdiff_t>(change.at);
    const auto vTo = v.end() - static_cast<std::ptrdiff_t>(change.kept);
    if (vTo - vFrom == static_cast<std::ptrdiff_t>(mine)) {
        std::copy(vFrom, vTo, from);
        return;
    }
    const auto where = shadow.erase(from, to);
    shadow.insert(where, vFrom, vTo);
}

} // namespace quillon
