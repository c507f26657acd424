#include "entry/FieldChecks.h"

#include "base/AddressText.h"
#include "base/Message.h"
#include "image/DumpLines.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace quillon {

namespace {

// Eight digits reach FFFFFFFF at most, far below the 64-bit limit, so adding a dump span or
// negating an offset cannot overflow.
constexpr std::size_t kAddressDigits = 8;
constexpr std::size_t kByteDigits = 2;
// "+" steps only while a full view still fits: the line after the seventh.
constexpr std::int64_t kDumpSpan = std::int64_t{kDumpLineBytes} * kDumpLines;

bool IsHexText(std::string_view text, std::size_t maxDigits) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && text.size() <= maxDigits &&
           std::all_of(text.begin(), text.end(), IsHexDigit);
}

// Completes an address text in place and gives its value; a text that is no
// address keeps its form: completing it would cut or misread it.
std::optional<std::int64_t> Complete(std::string& text) {
    if (!IsHexText(text, kAddressDigits)) {
        return std::nullopt;
    }
    // The padded text goes back to the caller's field; FieldErrorDetail reads a value only from a
    // text of exactly eight hex digits.
    text = PadAddressText(text);
    return HexToAddress(text);
}

// An absent address counts as outside. Callers rely on this: once InImage has passed, the optional
// may be dereferenced.
bool InImage(const BufferArea& area, const std::optional<std::int64_t>& address) {
    return address && area.Contains(*address);
}

// Only two addresses can be out of order; a text that is no address is
// refused by its own field's check.
bool Descending(const std::optional<std::int64_t>& first, const std::optional<std::int64_t>& last) {
    return first && last && *first > *last;
}

// The first field is reported when both are empty. The caller supplies both codes because the
// dialogs word the same fault differently.
std::optional<FieldError> EmptyField(const RangeText& texts, FieldError first, FieldError last) {
    if (texts.first.empty()) {
        return first;
    }
    if (texts.last.empty()) {
        return last;
    }
    return std::nullopt;
}

// File Load's and SUM's range: each end inside the image, then their order.
std::optional<FieldError> CheckWindow(const BufferArea& area,
                                      const std::optional<std::int64_t>& first,
                                      const std::optional<std::int64_t>& last) {
    if (!InImage(area, first)) {
        return FieldError::FirstAddress;
    }
    if (!InImage(area, last)) {
        return FieldError::LastAddress;
    }
    // Both ends have a value here, since InImage turned down absent ones.
    if (*first > *last) {
        return FieldError::RangeOrder;
    }
    return std::nullopt;
}

// An optional sign and 1 to 8 hex digits: the nine characters the field
// takes are too many without a sign, and a sign alone is no offset.
std::optional<std::int64_t> OffsetOf(std::string_view text) {
    // The search starts at the second character, so a leading sign passes and "1+2" is refused.
    // For an empty text it finds nothing, and the digit check below refuses that.
    if (text.find_first_of("+-", 1) != std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = !text.empty() && text.front() == '-';
    const bool hasSign = negative || (!text.empty() && text.front() == '+');
    const std::string_view digits = text.substr(hasSign ? 1 : 0);
    if (!IsHexText(digits, kAddressDigits)) {
        return std::nullopt;
    }
    // The sign is put back only after the digits are read: "-1F0" gives the magnitude 496 and the
    // offset -496.
    const std::int64_t magnitude = HexToAddress(PadAddressText(digits));
    return negative ? -magnitude : magnitude;
}

// Clamps before the cast to a signed type. Without it FFFFFFFFFFFFFFFF would become -1, which is
// neither 0 nor above kMaxRecordLength and would pass CheckSaveFields.
std::int64_t RecordLengthOf(std::string_view text) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(
        HexValue(text), static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
}

} // namespace

const char* FieldErrorText(FieldError error) {
    switch (error) {
    case FieldError::SelectFileName:
        return "Select File Name!";
    case FieldError::FirstAddress:
        return "First Address Error!";
    case FieldError::LastAddress:
        return "Last Address Error!";
    case FieldError::OffsetMissing:
        return "Offset Address Error!";
    case FieldError::OffsetForm:
        return "OffsetAddress Error!";
    case FieldError::RangeOrder:
        return "Address Error!";
    case FieldError::Address:
        return "Address Error";
    case FieldError::Data:
        return "Data Error!";
    case FieldError::FirstAddressJoined:
        return "FirstAddress Error!";
    case FieldError::LastAddressJoined:
        return "LastAddress Error!";
    case FieldError::RecordLength:
        // The HEX writer refuses the same count with the same words.
        return MessageText(MessageKind::HexRecordLength);
    case FieldError::FileName:
        return "Enter or Select File Name!";
    case FieldError::FormatChoice:
        return "Format Error!";
    case FieldError::FileTypeChoice:
        return "File Type Error!";
    case FieldError::MethodChoice:
        return "YSM File Format Error!";
    case FieldError::Extension:
        return "Extension Error!";
    case FieldError::OutOfMemory:
        return MessageText(MessageKind::OutOfMemory);
    case FieldError::DumpAddress:
        return "Dump Address Error!";
    }
    // Reached only by a value that is no enumerator; each listed code returns its text above.
    return "";
}

RangeText WholeImage(const BufferArea& area) {
    return RangeText{AddressToHex(area.First), AddressToHex(area.Last)};
}

std::optional<FieldError> CheckImageFields(RangeText& texts, AddressRange& range) {
    if (auto e = EmptyField(texts, FieldError::FirstAddressJoined, FieldError::LastAddressJoined)) {
        return e;
    }
    // Both texts are completed before either is judged, so the caller can show the last address in
    // full even when the first is refused.
    const std::optional<std::int64_t> first = Complete(texts.first);
    const std::optional<std::int64_t> last = Complete(texts.last);
    if (!first) {
        return FieldError::FirstAddressJoined;
    }
    if (!last) {
        return FieldError::LastAddressJoined;
    }
    // Written before the order check, so after FieldError::Address the range holds the two
    // reversed ends.
    range = AddressRange{*first, *last};
    if (*first > *last) {
        return FieldError::Address;
    }
    return std::nullopt;
}

std::optional<FieldError> CheckLoadFields(const BufferArea& area, LoadText& texts,
                                          LoadValues& values) {
    if (texts.fileName.empty()) {
        return FieldError::SelectFileName;
    }
    if (auto e = EmptyField(texts.window, FieldError::FirstAddress, FieldError::LastAddress)) {
        return e;
    }
    // An absent offset means the field is not shown and counts as 0; a shown but empty one is
    // refused.
    if (texts.offset && texts.offset->empty()) {
        return FieldError::OffsetMissing;
    }
    std::int64_t offset = 0;
    if (texts.offset) {
        const std::optional<std::int64_t> parsed = OffsetOf(*texts.offset);
        if (!parsed) {
            // Returns before the window is completed, so a malformed offset leaves both address
            // texts as typed.
            return FieldError::OffsetForm;
        }
        offset = *parsed;
    }
    const std::optional<std::int64_t> first = Complete(texts.window.first);
    const std::optional<std::int64_t> last = Complete(texts.window.last);
    // The offset is stored before the window is judged and stays set if the window is refused; the
    // window values are written only on success.
    values.offset = offset;
    if (auto e = CheckWindow(area, first, last)) {
        return e;
    }
    values.windowFirst = *first;
    values.windowLast = *last;
    return std::nullopt;
}

std::optional<FieldError> CheckSumFields(const BufferArea& area, RangeText& texts,
                                         AddressRange& range) {
    if (auto e = EmptyField(texts, FieldError::FirstAddress, FieldError::LastAddress)) {
        return e;
    }
    const std::optional<std::int64_t> first = Complete(texts.first);
    const std::optional<std::int64_t> last = Complete(texts.last);
    // An end without a value leaves the caller's earlier number in place, and CheckWindow then
    // refuses the empty optional.
    range.first = first.value_or(range.first);
    range.last = last.value_or(range.last);
    return CheckWindow(area, first, last);
}

std::optional<FieldError> CheckFillFields(const BufferArea& area, FillText& texts,
                                          FillValues& values) {
    if (auto e = EmptyField(texts.range, FieldError::FirstAddress, FieldError::LastAddress)) {
        return e;
    }
    // Only a byte may reach the image; a pasted text that is none is refused
    // with the empty field's message, before any field is completed.
    if (!IsHexText(texts.data, kByteDigits)) {
        return FieldError::Data;
    }
    const std::optional<std::int64_t> first = Complete(texts.range.first);
    const std::optional<std::int64_t> last = Complete(texts.range.last);
    // One code covers both ends, so the caller learns which one is outside from FieldErrorDetail.
    // The order of the ends is not tested here.
    if (!InImage(area, first) || !InImage(area, last)) {
        return FieldError::Address;
    }
    // All three values are set together, on success only. Two hex digits give at most 255, so the
    // cast to int loses nothing.
    values = FillValues{*first, *last, static_cast<int>(HexValue(texts.data))};
    return std::nullopt;
}

std::optional<FieldError> CheckFileName(std::string_view name) {
    if (name.empty()) {
        return FieldError::FileName;
    }
    return std::nullopt;
}

std::optional<FieldError> CheckSaveFields(const BufferArea& area, SaveText& texts,
                                          SaveValues& values) {
    if (auto e = EmptyField(texts.range, FieldError::FirstAddressJoined,
                            FieldError::LastAddressJoined)) {
        return e;
    }
    const std::optional<std::int64_t> first = Complete(texts.range.first);
    const std::optional<std::int64_t> last = Complete(texts.range.last);
    values.first = first.value_or(values.first);
    values.last = last.value_or(values.last);
    values.recordLength = RecordLengthOf(texts.recordLength);
    const std::optional<ObjectFormat> format = ParseObjectFormat(texts.format);
    const std::optional<FileType> type = ParseFileType(texts.fileType);
    const std::optional<SumMethod> method = ParseSumMethod(texts.method);

    if (Descending(first, last)) {
        return FieldError::RangeOrder;
    }
    // Any format but BIN needs a count, also a text that is no format. Only a
    // hand-edited setting gets above FF, which neither text format can write.
    if (format != ObjectFormat::Binary &&
        (values.recordLength == 0 || values.recordLength > kMaxRecordLength)) {
        return FieldError::RecordLength;
    }
    if (!InImage(area, first)) {
        return FieldError::FirstAddressJoined;
    }
    if (!InImage(area, last)) {
        return FieldError::LastAddressJoined;
    }
    if (const auto error = CheckFileName(texts.fileName)) {
        return error;
    }
    if (!format) {
        return FieldError::FormatChoice;
    }
    if (!type) {
        return FieldError::FileTypeChoice;
    }
    if (!method) {
        return FieldError::MethodChoice;
    }
    values.format = *format;
    values.type = *type;
    values.method = *method;
    return std::nullopt;
}

std::optional<FieldError> CheckDumpAddress(const BufferArea& area, std::string& text,
                                           std::int64_t& address, DumpMove move) {
    if (text.empty()) {
        return FieldError::DumpAddress;
    }
    const std::optional<std::int64_t> typed = Complete(text);
    if (!typed) {
        return FieldError::DumpAddress;
    }
    // The steps below move only address; text keeps the typed address in its completed form.
    address = *typed;
    switch (move) {
    case DumpMove::Show:
        break;
    case DumpMove::Forward:
        // At the end of the image the last line already shows Last.
        if (address + kDumpSpan <= area.Last) {
            address += kDumpLineBytes;
        }
        break;
    case DumpMove::Back:
        // Checked before the step, because the clamp below would turn an address under First into
        // First and let it pass.
        if (!area.Contains(address)) {
            return FieldError::DumpAddress;
        }
        // An address less than one line above First goes to First rather than below the image.
        address = area.First + kDumpLineBytes <= address ? address - kDumpLineBytes : area.First;
        break;
    }
    if (!area.Contains(address)) {
        return FieldError::DumpAddress;
    }
    return std::nullopt;
}

} // namespace quillon
