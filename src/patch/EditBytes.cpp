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
    LoggedStep* last = state.Steps.LastStep();
    auto* put = last == nullptr ? nullptr : std::get_if<LoggedPutBytes>(last);
    const std::int64_t putEnd =
        put == nullptr ? 0 : put->address + static_cast<std::int64_t>(put->bytes.size());
    const bool joins = carryOn && put != nullptr && address >= put->address && address <= putEnd;
    // What the run wrote already (a byte's first nibble) is its own byte:
    // completing it is no overlap.
    const std::int64_t compareFrom = joins ? std::max(address, putEnd) : address;
    if (compareFrom <= end) {
        written.CompareWrite(state.Buffer, compareFrom, end, bytes.data() + (compareFrom - address),
                             source);
    }
    std::copy(bytes.begin(), bytes.end(), state.Buffer.At(address));
    written.MarkWritten(address, end, source);

    if (joins) {
        const auto at = static_cast<std::size_t>(address - put->address);
        put->bytes.resize(std::max(put->bytes.size(), at + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), put->bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return std::nullopt;
    }
    state.Steps.Add(LoggedPutBytes{address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    return std::nullopt;
}

} // namespace quillon
