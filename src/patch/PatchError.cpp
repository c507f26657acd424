#include "patch/PatchError.h"

#include "base/AddressText.h"

namespace quillon {

namespace {

std::string RangeText(std::int64_t first, std::int64_t last) {
    return AddressToHex(first) + '-' + SpanEndToHex(last);
}

std::string Outside(const BufferArea& area, std::int64_t address) {
    return AddressToHex(address) + " is outside the image " + RangeText(area.First, area.Last);
}

} // namespace

const char* PatchErrorText(PatchError error) {
    switch (error) {
    case PatchError::OutsideImage:
    case PatchError::PastImageEnd:
    case PatchError::RangeOrder:
        return "Address Error!";
    case PatchError::NoBytes:
    case PatchError::PatternLength:
    case PatchError::ValueTooLarge:
        return "Data Error!";
    case PatchError::Width:
        return "Width Error!";
    }
    return "";
}

std::optional<PatchRefusal> CheckPatchPlace(const BufferArea& area, std::int64_t address,
                                            std::int64_t n) {
    if (!area.Contains(address)) {
        return PatchRefusal{PatchError::OutsideImage, Outside(area, address)};
    }
    const std::int64_t end = address + n - 1;
    if (!area.Contains(end)) {
        const bool one = n == 1;
        return PatchRefusal{PatchError::PastImageEnd,
                            std::to_string(n) + (one ? " byte at " : " bytes at ") +
                                RangeText(address, end) + (one ? " runs" : " run") +
                                " past the image's end " + AddressToHex(area.Last)};
    }
    return std::nullopt;
}

std::optional<PatchRefusal> CheckPatchRange(const BufferArea& area, std::int64_t first,
                                            std::int64_t last) {
    if (!area.Contains(first)) {
        return PatchRefusal{PatchError::OutsideImage, Outside(area, first)};
    }
    if (!area.Contains(last)) {
        return PatchRefusal{PatchError::OutsideImage, Outside(area, last)};
    }
    if (first > last) {
        return PatchRefusal{PatchError::RangeOrder, "first " + AddressToHex(first) +
                                                        " is above last " + AddressToHex(last)};
    }
    return std::nullopt;
}

} // namespace quillon
