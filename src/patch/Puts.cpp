#include "patch/Puts.h"

#include "base/AddressText.h"
#include "sums/Checksum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

namespace quillon {

namespace {

constexpr std::array<int, 4> kNumberWidths = {1, 2, 4, 8};

// value in as few hex digits as it takes.
std::string ShortHex(std::uint64_t value) {
    return HexDigits(value, std::max(1, (static_cast<int>(std::bit_width(value)) + 3) / 4));
}

// Checked already: the bytes lie inside the image.
void WriteChecked(SharedState& state, std::int64_t address, std::span<const std::uint8_t> bytes) {
    WrittenRanges& written = state.Written;
    const SourceId source = written.OperationSource(kPutSource);
    const std::int64_t end = address + static_cast<std::int64_t>(bytes.size()) - 1;
    written.CompareWrite(state.Buffer, address, end, bytes.data(), source);
    std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
    written.MarkWritten(address, end, source);
}

std::optional<PatchRefusal> CheckBytes(const BufferArea& area, std::int64_t address,
                                       std::size_t n) {
    if (n == 0) {
        return PatchRefusal{PatchError::NoBytes, "no bytes to write"};
    }
    return CheckPatchPlace(area, address, static_cast<std::int64_t>(n));
}

} // namespace

std::optional<PatchRefusal> PutBytes(SharedState& state, std::int64_t address,
                                     std::span<const std::uint8_t> bytes) {
    if (auto refusal = CheckBytes(state.Buffer, address, bytes.size())) {
        return refusal;
    }
    WriteChecked(state, address, bytes);
    state.Steps.Add(LoggedPutBytes{address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return std::nullopt;
}

std::optional<PatchRefusal> CheckNumber(std::uint64_t value, int width) {
    if (std::find(kNumberWidths.begin(), kNumberWidths.end(), width) == kNumberWidths.end()) {
        return PatchRefusal{PatchError::Width,
                            "a number is 1, 2, 4 or 8 bytes wide, not " + std::to_string(width)};
    }
    constexpr int kBitsPerByte = 8;
    const std::uint64_t most = WidthMask(width * kBitsPerByte);
    if (value > most) {
        const bool one = width == 1;
        return PatchRefusal{PatchError::ValueTooLarge,
                            ShortHex(value) + " does not fit in " + std::to_string(width) +
                                (one ? " byte" : " bytes") + " (at most " + ShortHex(most) + ')'};
    }
    return std::nullopt;
}

std::optional<PatchRefusal> PutNumber(SharedState& state, std::int64_t address, std::uint64_t value,
                                      int width, ByteOrder order) {
    if (auto refusal = CheckNumber(value, width)) {
        return refusal;
    }
    if (auto refusal = CheckPatchPlace(state.Buffer, address, width)) {
        return refusal;
    }
    WriteChecked(state, address, ValueBytes(value, width, order));
    state.Steps.Add(LoggedPutNumber{address, value, width, order == ByteOrder::BigEndian});
    return std::nullopt;
}

std::optional<PatchRefusal> PutString(SharedState& state, std::int64_t address,
                                      std::string_view text, bool nul) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (nul) {
        bytes.push_back(0);
    }
    if (auto refusal = CheckBytes(state.Buffer, address, bytes.size())) {
        return refusal;
    }
    WriteChecked(state, address, bytes);
    state.Steps.Add(LoggedPutString{address, std::string(text), nul});
    return std::nullopt;
}

} // namespace quillon
