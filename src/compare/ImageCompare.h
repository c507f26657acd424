#pragma once

#include "base/WorkProgress.h"
#include "image/BufferArea.h"
#include "image/WrittenRanges.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillon {

// What a range of a compare is: written in both with other values, or
// written in one of the two only. An unwritten byte equals nothing, not even
// another unwritten one, so that a blank FF is never taken for data.
enum class DifferenceKind { Differ, OnlyInImage, OnlyInFile };

struct Difference {
    std::int64_t first = 0;
    std::int64_t last = 0;
    DifferenceKind kind = DifferenceKind::Differ;
    // For Differ: the first byte of the range on both sides.
    std::uint8_t imageByte = 0;
    std::uint8_t fileByte = 0;
};

struct CompareTotals {
    std::uint64_t differBytes = 0;
    std::uint64_t differRanges = 0;
    std::uint64_t imageOnlyBytes = 0;
    std::uint64_t imageOnlyRanges = 0;
    std::uint64_t fileOnlyBytes = 0;
    std::uint64_t fileOnlyRanges = 0;

    bool Identical() const {
        return differRanges == 0 && imageOnlyRanges == 0 && fileOnlyRanges == 0;
    }
    std::uint64_t Ranges() const { return differRanges + imageOnlyRanges + fileOnlyRanges; }
};

struct CompareResult {
    // The maximal ranges of each kind, in address order, the first
    // maxKept of them; the totals count them all.
    std::vector<Difference> ranges;
    CompareTotals totals;
    // Stopped at the progress' asking: ranges and totals are not to be used.
    bool cancelled = false;
    std::uint64_t NotKept() const { return totals.Ranges() - ranges.size(); }
};

// Enough for any table a user reads; two images that differ at every other
// byte would otherwise need memory by the byte.
inline constexpr std::size_t kMaxKeptDifferences = 1000000;

// An address range, first <= last.
struct AddressSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Compares image (written as imageWritten says) with file (written as
// fileWritten says) over the addresses written in either, leaving out those
// in ignored (any order, may overlap). Both buffers must hold every address
// their written ranges name. Large ranges are compared on the shared thread
// pool. progress, when given, hears of the bytes compared (of those written
// in both) and can stop the compare.
CompareResult CompareImages(const BufferArea& image, const WrittenRanges& imageWritten,
                            const BufferArea& file, const WrittenRanges& fileWritten,
                            std::span<const AddressSpan> ignored,
                            std::size_t maxKept = kMaxKeptDifferences,
                            WorkProgress* progress = nullptr);

} // namespace quillon
