/*
 * Turns the texts of a batch step into numbers and choices, or into the first error its dialog
 * would report. Each check tests its address fields for emptiness before converting them, since an
 * empty address would otherwise read as 0. The order of the tests is part of the result: when
 * several fields are wrong, it decides which message appears. Addresses go through AddressOf and
 * failures through Fail, so a caller has to look at ok() before using the value.
 */
#include "app/batch/FieldChecks.h"

#include "image/AddressText.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quillon::batch {

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // toupper is defined only for EOF and the values of an unsigned char, so a negative
               // char has to be converted first.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A typed address as the dialogs convert it: completed to 8 digits first.
std::int64_t AddressOf(std::string_view text) {
    // Without the padding a short text would be read twice: "12" becomes "00000012" and then 12
    // hex, where HexToAddress alone gives 00120012.
    return HexToAddress(PadAddressText(text));
}

// The value is left at its defaults, so fields converted before the error do not reach the caller.
template <typename T> Checked<T> Fail(FieldError error) {
    return Checked<T>{error, T{}};
}

// The first two checks every dialog makes, in the same order.
std::optional<FieldError> EmptyField(const RangeText& range, FieldError firstError,
                                     FieldError lastError) {
    if (range.first.empty()) {
        return firstError;
    }
    if (range.last.empty()) {
        return lastError;
    }
    return std::nullopt;
}

// An unknown name gives no value instead of an error, because CheckSaveFields reports it only
// after the range and the file name.
std::optional<SaveFormat> ParseSaveFormat(std::string_view text) {
    if (EqualsNoCase(text, "BIN")) {
        return SaveFormat::Binary;
    }
    if (EqualsNoCase(text, "HEX")) {
        return SaveFormat::IntelHex;
    }
    if (EqualsNoCase(text, "S")) {
        return SaveFormat::SRecord;
    }
    return std::nullopt;
}

// The save range's checks that the object file and the SUM file share, with
// the record length check between them where the format needs one.
template <typename T>
std::optional<FieldError> CheckSaveRange(const BufferArea& area, const RangeText& range, T& fields,
                                         const std::string* recordLength, bool binary) {
    if (auto e = EmptyField(range, FieldError::FirstAddressJoined, FieldError::LastAddressJoined)) {
        return e;
    }
    fields.first = AddressOf(range.first);
    fields.last = AddressOf(range.last);
    // The order is tested before the image bounds, so a reversed range outside the image gives
    // RangeOrder; CheckLoadFields and CheckSumFields test the bounds first.
    if (fields.first > fields.last) {
        return FieldError::RangeOrder;
    }
    // An empty length fails here too, since HexValue gives 0 for it. A null pointer means that the
    // caller has no record length to check.
    if (recordLength != nullptr && !binary && HexValue(*recordLength) == 0) {
        return FieldError::RecordLength;
    }
    if (!area.Contains(fields.first)) {
        return FieldError::FirstAddressJoined;
    }
    if (!area.Contains(fields.last)) {
        return FieldError::LastAddressJoined;
    }
    return std::nullopt;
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
        return "RecordLength Error!";
    case FieldError::FileName:
        return "Enter or Select File Name!";
    case FieldError::Format:
        return "Format Error!";
    case FieldError::YsmFormat:
        return "YSM File Format Error!";
    case FieldError::OutOfMemory:
        return "Out of Memory";
    case FieldError::DumpAddress:
        return "Dump Address Error!";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// Gives texts instead of numbers so that a default range passes the same checks as a typed one.
// Eight digits come through AddressOf unchanged: 0000FFFF is read back as FFFF hex.
RangeText WholeImage(const BufferArea& area) {
    return RangeText{AddressToHex(area.First), AddressToHex(area.Last)};
}

Checked<AddressRange> CheckImageFields(const RangeText& range) {
    if (auto e = EmptyField(range, FieldError::FirstAddressJoined, FieldError::LastAddressJoined)) {
        return Fail<AddressRange>(*e);
    }
    // The dialog's own completion loop equals PadAddressText for the at most
    // 8 characters a field holds.
    const AddressRange r{AddressOf(range.first), AddressOf(range.last)};
    if (r.first > r.last) {
        return Fail<AddressRange>(FieldError::Address);
    }
    return {std::nullopt, r};
}

Checked<LoadFields> CheckLoadFields(const BufferArea& area, const LoadStep& step) {
    const RangeText window = step.window.value_or(WholeImage(area));
    if (step.file.empty()) {
        return Fail<LoadFields>(FieldError::SelectFileName);
    }
    if (auto e = EmptyField(window, FieldError::FirstAddress, FieldError::LastAddress)) {
        return Fail<LoadFields>(*e);
    }
    LoadFields f;
    // A step without an offset keeps the default 0, while an offset given as an empty text is an
    // error.
    if (step.offset) {
        const std::string& t = *step.offset;
        if (t.empty()) {
            return Fail<LoadFields>(FieldError::OffsetMissing);
        }
        // The search starts at the second character, so a sign is accepted only in front: "-100"
        // passes and "1-00" does not.
        if (t.find_first_of("+-", 1) != std::string::npos) {
            return Fail<LoadFields>(FieldError::OffsetForm);
        }
        const bool negative = t.front() == '-';
        const bool signed_ = negative || t.front() == '+';
        // Nine characters are a sign and eight digits; without the sign there is one digit too
        // many.
        if (!signed_ && t.size() == 9) {
            return Fail<LoadFields>(FieldError::OffsetForm);
        }
        // The sign is cut off before the padding, which would otherwise put zeros in front of it.
        // "-100" gives the magnitude 100 hex and the offset -100 hex.
        const std::int64_t magnitude = AddressOf(std::string_view(t).substr(signed_ ? 1 : 0));
        f.offset = negative ? -magnitude : magnitude;
    }
    f.windowFirst = AddressOf(window.first);
    f.windowLast = AddressOf(window.last);
    if (!area.Contains(f.windowFirst)) {
        return Fail<LoadFields>(FieldError::FirstAddress);
    }
    if (!area.Contains(f.windowLast)) {
        return Fail<LoadFields>(FieldError::LastAddress);
    }
    if (f.windowFirst > f.windowLast) {
        return Fail<LoadFields>(FieldError::RangeOrder);
    }
    return {std::nullopt, f};
}

Checked<FillFields> CheckFillFields(const BufferArea& area, const FillStep& step) {
    if (auto e = EmptyField(step.range, FieldError::FirstAddress, FieldError::LastAddress)) {
        return Fail<FillFields>(*e);
    }
    if (step.data.empty()) {
        return Fail<FillFields>(FieldError::Data);
    }
    // The addresses are not compared with each other, so a range from 00F0 to 000F is passed on as
    // it stands.
    const FillFields f{AddressOf(step.range.first), AddressOf(step.range.last),
                       static_cast<int>(HexValue(step.data))};
    // Either address outside the image gives the same error, unlike the load and SUM checks, which
    // tell the two apart.
    if (!area.Contains(f.first) || !area.Contains(f.last)) {
        return Fail<FillFields>(FieldError::Address);
    }
    return {std::nullopt, f};
}

Checked<AddressRange> CheckSumFields(const BufferArea& area, const SumStep& step) {
    if (auto e = EmptyField(step.range, FieldError::FirstAddress, FieldError::LastAddress)) {
        return Fail<AddressRange>(*e);
    }
    const AddressRange r{AddressOf(step.range.first), AddressOf(step.range.last)};
    if (!area.Contains(r.first)) {
        return Fail<AddressRange>(FieldError::FirstAddress);
    }
    if (!area.Contains(r.last)) {
        return Fail<AddressRange>(FieldError::LastAddress);
    }
    if (r.first > r.last) {
        return Fail<AddressRange>(FieldError::RangeOrder);
    }
    return {std::nullopt, r};
}

Checked<SaveFields> CheckSaveFields(const BufferArea& area, const SaveStep& step) {
    SaveFields f;
    const std::optional<SaveFormat> format = ParseSaveFormat(step.format);
    // An empty optional compares unequal to Binary, so an unknown format still has its record
    // length checked, and a length of 0 is reported before the format.
    const bool binary = format == SaveFormat::Binary;
    if (auto e = CheckSaveRange(area, step.range.value_or(WholeImage(area)), f, &step.recordLength,
                                binary)) {
        return Fail<SaveFields>(*e);
    }
    if (step.file.empty()) {
        return Fail<SaveFields>(FieldError::FileName);
    }
    if (!format) {
        return Fail<SaveFields>(FieldError::Format);
    }
    f.format = *format;
    // For Binary this length has not been checked and may be 0.
    f.recordLength = static_cast<std::int64_t>(HexValue(step.recordLength));
    return {std::nullopt, f};
}

Checked<YsmFields> CheckYsmFields(const BufferArea& area, const YsmStep& step) {
    YsmFields f;
    // The null pointer leaves out the record length test, which also makes the last argument
    // irrelevant.
    if (auto e = CheckSaveRange(area, step.range.value_or(WholeImage(area)), f, nullptr, false)) {
        return Fail<YsmFields>(*e);
    }
    if (step.file.empty()) {
        return Fail<YsmFields>(FieldError::FileName);
    }
    const std::optional<SumMethod> method = ParseSumMethod(step.method);
    if (!method) {
        return Fail<YsmFields>(FieldError::YsmFormat);
    }
    f.method = *method;
    return {std::nullopt, f};
}

Checked<std::int64_t> CheckDumpField(const BufferArea& area, const DumpStep& step) {
    if (step.address.empty()) {
        return Fail<std::int64_t>(FieldError::DumpAddress);
    }
    // The text is known not to be empty here; an empty one would read as address 0, which may lie
    // inside the image.
    const std::int64_t address = AddressOf(step.address);
    if (!area.Contains(address)) {
        return Fail<std::int64_t>(FieldError::DumpAddress);
    }
    return {std::nullopt, address};
}

} // namespace quillon::batch
