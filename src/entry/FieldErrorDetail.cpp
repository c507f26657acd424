#include "entry/FieldErrorDetail.h"

#include "base/AddressText.h"

#include <algorithm>
#include <optional>

namespace quillon {

namespace {

constexpr std::size_t kAddressDigits = 8;

// A completed address text's value; nothing for a text the check could not
// complete (a stored one that is no address).
std::optional<std::int64_t> ValueOf(const std::string& text) {
    if (text.size() != kAddressDigits || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        return std::nullopt;
    }
    return HexToAddress(text);
}

std::string ImageText(const BufferArea& area) {
    return AddressToHex(area.First) + '-' + AddressToHex(area.Last);
}

// Where one address stands against the image; empty when inside it or when
// it has no value (an empty field says enough by its message).
std::string Outside(const std::string& text, const BufferArea& area) {
    const std::optional<std::int64_t> v = ValueOf(text);
    if (!v || area.Size == 0) {
        return {};
    }
    if (*v < area.First) {
        return text + " is below the image " + ImageText(area);
    }
    if (*v > area.Last) {
        return text + " is above the image " + ImageText(area);
    }
    return {};
}

std::string Order(const RangeText& texts) {
    const std::optional<std::int64_t> first = ValueOf(texts.first);
    const std::optional<std::int64_t> last = ValueOf(texts.last);
    if (!first || !last || *first <= *last) {
        return {};
    }
    return "first " + texts.first + " is above last " + texts.last;
}

// The limit, where the range asks for more than an image holds: the memory
// is not what runs short then.
std::string TooLarge(const RangeText& texts) {
    const std::optional<std::int64_t> first = ValueOf(texts.first);
    const std::optional<std::int64_t> last = ValueOf(texts.last);
    if (!first || !last || *last - *first + 1 <= kMaxImageSize) {
        return {};
    }
    std::string digits = std::to_string(kMaxImageSize);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    }
    return "an image holds at most " + AddressToHex(kMaxImageSize) + " (" + digits + ") bytes";
}

} // namespace

std::string FieldErrorDetail(FieldError error, const RangeText& texts, const BufferArea& area) {
    switch (error) {
    case FieldError::FirstAddress:
    case FieldError::FirstAddressJoined:
    case FieldError::DumpAddress:
        return Outside(texts.first, area);
    case FieldError::LastAddress:
    case FieldError::LastAddressJoined:
        return Outside(texts.last, area);
    case FieldError::RangeOrder:
        return Order(texts);
    case FieldError::Address: {
        // Block Store: an address outside the image; Set Buffer Address:
        // first above last.
        if (std::string d = Outside(texts.first, area); !d.empty()) {
            return d;
        }
        if (std::string d = Outside(texts.last, area); !d.empty()) {
            return d;
        }
        return Order(texts);
    }
    case FieldError::SelectFileName:
    case FieldError::OffsetMissing:
    case FieldError::OffsetForm:
    case FieldError::Data:
    case FieldError::RecordLength:
    case FieldError::FileName:
    case FieldError::FormatChoice:
    case FieldError::FileTypeChoice:
    case FieldError::MethodChoice:
    case FieldError::OutOfMemory:
        return TooLarge(texts);
    case FieldError::Extension:
        break;
    }
    return {};
}

} // namespace quillon
