#pragma once

#include "image/BufferArea.h"
#include "image/SharedState.h"

#include <cstdint>
#include <optional>

namespace quillon {

enum class ByteOrder { BigEndian, LittleEndian };

enum class StoreError {
    Address, // "Store Address Error!"
};

const char* StoreErrorText(StoreError error);

// The bytes a value of width bits takes in the image: widths that are not
// whole bytes round up.
int StoredBytes(int width);

// Where a value may go: all of its bytes inside the image and none of them
// inside first..last, the range it was computed over (a value stored into
// its own range would change what it checks).
std::optional<StoreError> CheckChecksumStore(const BufferArea& area, std::int64_t address,
                                             int width, std::int64_t first, std::int64_t last);

// Writes the low bytes of value into the image at address in the given
// order, after the check above; on an error nothing changes. The bytes
// count as written.
std::optional<StoreError> StoreChecksum(SharedState& state, std::int64_t address,
                                        std::uint64_t value, int width, ByteOrder order,
                                        std::int64_t first, std::int64_t last);

} // namespace quillon
