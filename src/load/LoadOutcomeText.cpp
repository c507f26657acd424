/*
 * Turns a load's notes into one line of text, building the summary from the byte count and, when
 * bytes were left out, the outside text.
 */
#include "load/LoadOutcomeText.h"

#include "base/AddressText.h"

namespace quillon {

namespace {

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

} // namespace

std::string SpanAddressText(std::int64_t address) {
    const bool below = address < 0;
    auto value = static_cast<std::uint64_t>(below ? -address : address);
    int width = 8;
    // Widens while bits remain above the digits counted: 0x123456789 shifted by 32 leaves 1, so
    // width becomes 9. Stopping at 16 also keeps the shift below 64, where it would be undefined.
    while (width < 16 && (value >> (4 * width)) != 0) {
        ++width;
    }
    return (below ? "-" : "") + HexDigits(value, width);
}

std::string OutsideText(const LoadNotes& outcome) {
    return Bytes(outcome.outside.count) + " at " + SpanAddressText(outcome.outside.first) + '-' +
           SpanAddressText(outcome.outside.last) + " outside the window " +
           AddressToHex(outcome.windowFirst) + '-' + AddressToHex(outcome.windowLast);
}

std::string LoadSummaryText(std::string_view fileName, const LoadNotes& outcome, bool failed) {
    std::string text = std::string(fileName) + ": " + (failed ? "load failed, " : "") +
                       Bytes(static_cast<std::uint64_t>(outcome.loaded)) + " loaded";
    if (outcome.outside.count > 0) {
        text += ", " + OutsideText(outcome);
    }
    return text;
}

} // namespace quillon
