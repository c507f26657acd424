/*
 * Builds the sentences that report a load from its LoadNotes. LoadSummaryText joins the parts and
 * calls OutsideText only when bytes were left out. OutsideText takes its two ends from
 * OutsideFirstText and OutsideLastText, which choose between the near addresses, signed, and the
 * far ones, kept apart as 16 digits.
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
    // Each digit is 4 bits: 100000000 shifted by 32 leaves 1, so it gets 9 digits. Stopping at 16
    // keeps the shift below 64.
    while (width < 16 && (value >> (4 * width)) != 0) {
        ++width;
    }
    return (below ? "-" : "") + HexDigits(value, width);
}

std::string OutsideFirstText(const OutsideBytes& o) {
    // Near bytes exist when not all are far, and they come first; the far address serves only when
    // there are none.
    return o.count > o.farCount ? SpanAddressText(o.first) : HexDigits(o.farFirst, 16);
}

std::string OutsideLastText(const OutsideBytes& o) {
    return o.farCount > 0 ? HexDigits(o.farLast, 16) : SpanAddressText(o.last);
}

std::string OutsideText(const LoadNotes& outcome) {
    const OutsideBytes& o = outcome.outside;
    const bool near = o.count > o.farCount;
    // An offset can take addresses below 0: said in words, since
    // "-00000200--00000001" reads as nothing.
    const bool below = near && o.first < 0;
    // With far bytes the range ends above 0 whatever o.last holds. A range from -00000100 to
    // 000000FF uses " to " but gets no "(below address 0)".
    const bool allBelow = below && o.farCount == 0 && o.last < 0;
    return Bytes(o.count) + " at " + OutsideFirstText(o) + (below ? " to " : "-") +
           OutsideLastText(o) + (allBelow ? " (below address 0)" : "") + " outside the window " +
           AddressToHex(outcome.windowFirst) + '-' + AddressToHex(outcome.windowLast);
}

std::string LoadWarningText(std::string_view file, const LoadWarning& warning) {
    std::string text(file);
    if (warning.line > 0) {
        text += ':' + std::to_string(warning.line);
    }
    return text + ": " + warning.text;
}

std::string LoadSummaryText(std::string_view fileName, const LoadNotes& outcome, bool failed) {
    std::string text = std::string(fileName) + ": " + (failed ? "load failed, " : "") +
                       Bytes(static_cast<std::uint64_t>(outcome.loaded)) + " loaded";
    if (outcome.outside.count > 0) {
        text += ", " + OutsideText(outcome);
    }
    for (const LoadWarning& w : outcome.warnings) {
        text +=
            "; " + (w.line > 0 ? "line " + std::to_string(w.line) + ": " : std::string()) + w.text;
    }
    return text;
}

} // namespace quillon
