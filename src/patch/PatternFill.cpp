#include "patch/PatternFill.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quillon {

namespace {

// The pattern is laid out a chunk at a time, whole copies of it, so that a
// range of any size costs one small buffer.
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

} // namespace

std::optional<PatchRefusal> FillPattern(SharedState& state, std::int64_t first, std::int64_t last,
                                        std::span<const std::uint8_t> pattern) {
    if (pattern.empty()) {
        return PatchRefusal{PatchError::NoBytes, "no pattern given"};
    }
    if (pattern.size() > kMaxPatternBytes) {
        return PatchRefusal{PatchError::PatternLength,
                            "a pattern has 1 to " + std::to_string(kMaxPatternBytes) +
                                " bytes, not " + std::to_string(pattern.size())};
    }
    if (auto refusal = CheckPatchRange(state.Buffer, first, last)) {
        return refusal;
    }
    const std::size_t copies = std::max<std::size_t>(1, kChunkBytes / pattern.size());
    std::vector<std::uint8_t> chunk(copies * pattern.size());
    for (std::size_t i = 0; i < chunk.size(); i += pattern.size()) {
        std::copy(pattern.begin(), pattern.end(), chunk.begin() + static_cast<std::ptrdiff_t>(i));
    }
    WrittenRanges& written = state.Written;
    const SourceId source = written.AddSource(SourceKind::Pattern, std::string(kPatternSource));
    for (std::int64_t at = first; at <= last;) {
        const std::int64_t n =
            std::min<std::int64_t>(static_cast<std::int64_t>(chunk.size()), last - at + 1);
        written.CompareWrite(state.Buffer, at, at + n - 1, chunk.data(), source);
        std::memcpy(state.Buffer.At(at), chunk.data(), static_cast<std::size_t>(n));
        at += n;
    }
    written.MarkWritten(first, last, source);
    state.Steps.Add(
        LoggedPatternFill{first, last, std::vector<std::uint8_t>(pattern.begin(), pattern.end())});
    return std::nullopt;
}

} // namespace quillon
