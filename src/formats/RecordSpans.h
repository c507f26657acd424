#pragma once

#include <cstdint>

namespace quillon {

// Splits first..last into records of recordLength bytes, the last one
// shorter when the range ends inside it, and calls put(address, count) for
// each in order while more() holds (the writers stop at the first failed
// write).
template <typename More, typename Put>
void ForEachRecordSpan(std::int64_t first, std::int64_t last, std::int64_t recordLength,
                       More&& more, Put&& put) {
    for (std::int64_t address = first; more(); address += recordLength) {
        const std::int64_t remaining = last - address + 1;
        if (remaining <= recordLength) {
            put(address, remaining);
            return;
        }
        put(address, recordLength);
    }
}

} // namespace quillon
