/*
 * Checks where a checksum may be stored, writes its bytes into the image and logs the store as a
 * step. CheckStoreAddressField handles typed text and StoreChecksum turns a number into bytes,
 * while StoreChecksumBytes does the writing and runs CheckChecksumStore itself first. Image bytes,
 * written ranges and step log in SharedState change together, so a refused store leaves all three
 * as they were.
 */
#include "sums/ChecksumStore.h"

#include "base/AddressText.h"
#include "sums/Checksum.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

// The source the memory map names for stored bytes.
constexpr std::string_view kStoreOperation = "checksum";

// The store as a step of the image: the algorithm by its name, a custom CRC
// by its parameters, so that it is computed again when the image is made
// again.
LoggedChecksumStore LoggedStore(const ChecksumAlgorithm& algorithm, std::int64_t first,
                                std::int64_t last, std::int64_t address, ByteOrder order) {
    LoggedChecksumStore step;
    step.first = first;
    step.last = last;
    step.algorithm = std::string(algorithm.name);
    // CustomChecksum sets exactly this name. For a named algorithm the parameter fields keep their
    // defaults, and the name alone must lead back to the model.
    step.custom = algorithm.name == kCustomChecksumName;
    if (step.custom) {
        const CrcModel& m = algorithm.crc;
        step.width = m.width;
        step.poly = m.poly;
        step.init = m.init;
        step.refin = m.refin;
        step.refout = m.refout;
        step.xorout = m.xorout;
    }
    step.address = address;
    step.bigEndian = order == ByteOrder::BigEndian;
    return step;
}

} // namespace

const char* StoreErrorText(StoreError error) {
    switch (error) {
    case StoreError::NoAddress:
    case StoreError::NotAnAddress:
    case StoreError::OutsideImage:
    case StoreError::PastImageEnd:
    case StoreError::InsideRange:
        return "Store Address Error!";
    }
    return "";
}

std::string StoreErrorReason(StoreError error, const BufferArea& area, std::int64_t address,
                             int width, std::int64_t first, std::int64_t last) {
    const auto range = [](std::int64_t a, std::int64_t b) {
        return AddressToHex(a) + '-' + SpanEndToHex(b);
    };
    // The phrase is built ahead of the switch, so address needs a value even for the two errors
    // that do not show it. Width 32 gives n = 4 and the plural verbs, width 8 gives n = 1 and the
    // singular ones.
    const int n = StoredBytes(width);
    const bool one = n == 1;
    const std::string bytes =
        std::to_string(n) + (one ? " byte at " : " bytes at ") + range(address, address + n - 1);
    switch (error) {
    case StoreError::NoAddress:
        return "no store address given";
    case StoreError::NotAnAddress:
        return "a store address has 1 to 8 hex digits";
    case StoreError::OutsideImage:
        return AddressToHex(address) + " is outside the image " + range(area.First, area.Last);
    case StoreError::PastImageEnd:
        return bytes + (one ? " runs" : " run") + " past the image's end " +
               AddressToHex(area.Last);
    case StoreError::InsideRange:
        return bytes + (one ? " falls" : " fall") + " inside the summed range " +
               range(first, last);
    }
    return {};
}

int StoredBytes(int width) {
    // 12 bits give 19 / 8 = 2 bytes, 8 bits give 15 / 8 = 1.
    return (width + 7) / 8;
}

std::optional<StoreError> CheckChecksumStore(const BufferArea& area, std::int64_t address,
                                             int width, std::int64_t first, std::int64_t last) {
    // The last byte written, not one past it: 32 bits at 0x100 end at 0x103.
    const std::int64_t end = address + StoredBytes(width) - 1;
    if (!area.Contains(address)) {
        return StoreError::OutsideImage;
    }
    if (!area.Contains(end)) {
        return StoreError::PastImageEnd;
    }
    // Two inclusive ranges meet when each starts no later than the other ends. With 0x100..0x1FF
    // summed, 4 bytes at 0xFE end at 0x101 and are refused; at 0xFC they end at 0xFF, just before
    // first, and pass.
    if (address <= last && first <= end) {
        return StoreError::InsideRange;
    }
    return std::nullopt;
}

std::optional<StoreError> CheckStoreAddressField(const BufferArea& area, std::string& text,
                                                 int width, std::int64_t first, std::int64_t last,
                                                 std::int64_t& address) {
    constexpr std::size_t kAddressDigits = 8;
    // Tested on its own because all_of is true for empty text, which would otherwise go on as an
    // address.
    if (text.empty()) {
        return StoreError::NoAddress;
    }
    if (text.size() > kAddressDigits || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        return StoreError::NotAnAddress;
    }
    text = PadAddressText(text);
    // Set before the check, so that StoreErrorReason can name an address that is then refused; the
    // two errors above leave it as it was.
    address = HexToAddress(text);
    return CheckChecksumStore(area, address, width, first, last);
}

std::optional<StoreError> StoreChecksum(SharedState& state, std::int64_t address,
                                        std::uint64_t value, const ChecksumAlgorithm& algorithm,
                                        ByteOrder order, std::int64_t first, std::int64_t last) {
    // Only for values that fit 64 bits: a 160-bit digest would ask ValueBytes for 20 bytes and
    // shift too far. Digests go straight to StoreChecksumBytes.
    const std::vector<std::uint8_t> bytes =
        ValueBytes(value, StoredBytes(ChecksumWidth(algorithm)), order);
    return StoreChecksumBytes(state, address, bytes, algorithm, order, first, last);
}

std::optional<StoreError> StoreChecksumBytes(SharedState& state, std::int64_t address,
                                             std::span<const std::uint8_t> bytes,
                                             const ChecksumAlgorithm& algorithm, ByteOrder order,
                                             std::int64_t first, std::int64_t last) {
    // Taken from the bytes themselves, so the check covers exactly what is written: a 12-bit CRC
    // arrives as 2 bytes and counts as 16 bits.
    const int width = static_cast<int>(bytes.size()) * 8;
    if (auto e = CheckChecksumStore(state.Buffer, address, width, first, last)) {
        return e;
    }
    // Stored bytes count as written, as loaded and filled ones do; written
    // bytes they change are overlaps.
    WrittenRanges& written = state.Written;
    const SourceId source = written.OperationSource(kStoreOperation);
    const std::int64_t end = address + static_cast<std::int64_t>(bytes.size()) - 1;
    // Must come before the copy, while the buffer still holds the old bytes to compare with, and
    // before MarkWritten, so that this store does not meet its own marks.
    written.CompareWrite(state.Buffer, address, end, bytes.data(), source);
    std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
    written.MarkWritten(address, end, source);
    // A digest has its own order: the log keeps none for it.
    state.Steps.Add(LoggedStore(algorithm, first, last, address,
                                IsDigest(algorithm) ? ByteOrder::LittleEndian : order));
    return std::nullopt;
}

} // namespace quillon
