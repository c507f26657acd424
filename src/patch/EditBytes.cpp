#include "patch/EditBytes.h"

#include <algorithm>
#include <vector>

namespace quillon {

std::optional<PatchRefusal> EditBytes(SharedState& state, std::int64_t address,
                                      std::span<const std::uint8_t> bytes, bool carryOn) {
    if (bytes.empty()) {
        return PatchRefusal{PatchError::NoBytes, "no bytes to write"};
    }
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (auto refusal = CheckPatchPlace(state.Buffer, address, n)) {
        return refusal;
    }
    WrittenRanges& written = state.Written;
    const SourceId source = written.OperationSource(kEditSource);
    const std::int64_t end = address + n - 1;
    written.CompareWrite(state.Buffer, address, end, bytes.data(), source);
    std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
    written.MarkWritten(address, end, source);

    LoggedStep* last = state.Steps.LastStep();
    auto* put = last == nullptr ? nullptr : std::get_if<LoggedPutBytes>(last);
    if (carryOn && put != nullptr && address >= put->address &&
        address <= put->address + static_cast<std::int64_t>(put->bytes.size())) {
        const auto at = static_cast<std::size_t>(address - put->address);
        put->bytes.resize(std::max(put->bytes.size(), at + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), put->bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return std::nullopt;
    }
    state.Steps.Add(LoggedPutBytes{address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return std::nullopt;
}

} // namespace quillon
