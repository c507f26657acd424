#pragma once

#include "image/BufferArea.h"
#include "image/SharedState.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>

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

// The store address as its field gives it: 1 to 8 hex digits, completed to
// 8 in place (another text keeps its form and is refused), then the check
// above. address gets the value.
std::optional<StoreError> CheckStoreAddressField(const BufferArea& area, std::string& text,
                                                 int width, std::int64_t first, std::int64_t last,
                                                 std::int64_t& address);

// Writes the low bytes of value, the algorithm's over first..last, into the
// image at address in the given order, after the check above; on an error
// nothing changes. The bytes count as written.
std::optional<StoreError> StoreChecksum(SharedState& state, std::int64_t address,
                                        std::uint64_t value, const ChecksumAlgorithm& algorithm,
                                        ByteOrder order, std::int64_t first, std::int64_t last);

} // namespace quillon
