#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillon::ui {

// Which addresses the Memory Map's bar shows across its width, and how
// pixels and addresses map onto each other at any zoom: viewSize addresses
// from viewFirst over width columns, never fewer addresses than columns
// (one byte a pixel at the closest), never more than the image holds.
// Free of the widget so that the mapping can be checked on its own.
struct MapScale {
    std::int64_t imageFirst = 0;
    std::int64_t imageSize = 0;
    std::int64_t viewFirst = 0;
    std::int64_t viewSize = 0;
    int width = 1;

    static MapScale Whole(std::int64_t first, std::int64_t size, int width) {
        return {first, size, first, size, std::max(1, width)};
    }

    bool IsWhole() const { return viewFirst == imageFirst && viewSize == imageSize; }
    std::int64_t ViewLast() const { return viewFirst + viewSize - 1; }
    // The closest zoom: one byte a pixel (or the whole image, when it has
    // fewer bytes than the bar has columns).
    std::int64_t MinViewSize() const { return std::min<std::int64_t>(imageSize, width); }

    // The column that shows address; below 0 or at width and beyond for
    // addresses outside the view.
    int ColumnOf(std::int64_t address) const {
        if (viewSize <= 0) {
            return 0;
        }
        const std::int64_t scaled = (address - viewFirst) * width;
        // Rounded down also left of the view.
        std::int64_t column = scaled / viewSize;
        if (scaled % viewSize != 0 && scaled < 0) {
            --column;
        }
        return static_cast<int>(std::clamp<std::int64_t>(column, -1, width));
    }
    // The first address column x shows: the inverse of ColumnOf where the
    // view has at least as many addresses as columns.
    std::int64_t AddressAt(int x) const {
        const std::int64_t scaled = std::int64_t{x} * viewSize;
        return viewFirst + (scaled + width - 1) / width;
    }
    // The columns first..last covers, at least one, so that one byte shows
    // at every zoom.
    std::pair<int, int> ColumnsOf(std::int64_t first, std::int64_t last) const {
        const int a = ColumnOf(first);
        return {a, std::max(a, ColumnOf(last))};
    }

    // factor below 1 zooms in, above 1 out, keeping the address under
    // column x where it is.
    MapScale ZoomedAt(int x, double factor) const {
        MapScale z = *this;
        const long double under =
            static_cast<long double>(viewFirst) +
            static_cast<long double>(x) * static_cast<long double>(viewSize) / width;
        const auto size =
            static_cast<std::int64_t>(std::llround(static_cast<long double>(viewSize) * factor));
        z.viewSize = std::clamp(size, MinViewSize(), imageSize);
        const auto first = static_cast<std::int64_t>(std::llround(
            under - static_cast<long double>(x) * static_cast<long double>(z.viewSize) / width));
        z.viewFirst = z.Clamped(first);
        return z;
    }
    // The view moved by dx columns (the bar dragged right shows lower
    // addresses), kept inside the image.
    MapScale PannedBy(int dx) const {
        MapScale p = *this;
        const long double shift =
            static_cast<long double>(dx) * static_cast<long double>(viewSize) / width;
        p.viewFirst = Clamped(viewFirst - static_cast<std::int64_t>(std::llround(shift)));
        return p;
    }
    // The same view over another width (a resized bar); closer than one
    // byte a pixel is not kept.
    MapScale Resized(int newWidth) const {
        MapScale r = *this;
        r.width = std::max(1, newWidth);
        r.viewSize = std::clamp(viewSize, r.MinViewSize(), imageSize);
        r.viewFirst = r.Clamped(viewFirst);
        return r;
    }

    // Round addresses to mark on a ruler: multiples of the smallest power of
    // two that leaves at least minSpacing columns between marks.
    std::int64_t TickStep(int minSpacing) const {
        std::int64_t step = 1;
        while (step < (std::int64_t{1} << 40) &&
               static_cast<long double>(step) * width / static_cast<long double>(viewSize) <
                   minSpacing) {
            step *= 2;
        }
        return step;
    }
    std::vector<std::int64_t> Ticks(std::int64_t step) const {
        std::vector<std::int64_t> ticks;
        if (viewSize <= 0 || step <= 0) {
            return ticks;
        }
        for (std::int64_t a = (viewFirst + step - 1) / step * step; a <= ViewLast(); a += step) {
            ticks.push_back(a);
        }
        return ticks;
    }

  private:
    std::int64_t Clamped(std::int64_t first) const {
        return std::clamp(first, imageFirst, imageFirst + imageSize - viewSize);
    }
};

} // namespace quillon::ui
