#pragma once

#include "image/BufferArea.h"
#include "image/SharedState.h"
#include "sums/ChecksumCatalogue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillon {

// Why a store address is refused; each says "Store Address Error!".
enum class StoreError {
    NoAddress,    // the field is empty
    NotAnAddress, // more than 8 digits, or not hex
    OutsideImage, // the first byte lies outside the image
    PastImageEnd, // the first byte inside, the value running past the end
    InsideRange,  // a byte inside the range the value is computed over
};

const char* StoreErrorText(StoreError error);

// The reason in words, with the addresses it concerns: the refused store of
// a width-bit value at address, computed over first..last.
std::string StoreErrorReason(StoreError error, const BufferArea& area, std::int64_t address,
                             int width, std::int64_t first, std::int64_t last);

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

// The same with the bytes as ComputeChecksumResult gives them (a digest's
// among them, whose order is its own: order is then not used).
std::optional<StoreError> StoreChecksumBytes(SharedState& state, std::int64_t address,
                                             std::span<const std::uint8_t> bytes,
                                             const ChecksumAlgorithm& algorithm, ByteOrder order,
                                             std::int64_t first, std::int64_t last);

} // namespace quillon
