#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quillon {

// The choices a user makes by name. Each has one name, the text its combo box
// item and the settings store show; a text names a choice when it equals the
// name without regard to letter case. The arrays hold the items in the order
// the dialogs list them.

// The object file formats; the name is also the extension a save appends
// and the extension that makes the loader skip the look at the content.
enum class ObjectFormat { Binary, IntelHex, SRecord };
inline constexpr std::array<ObjectFormat, 3> kObjectFormats = {
    ObjectFormat::Binary, ObjectFormat::IntelHex, ObjectFormat::SRecord};
// "BIN", "HEX", "S".
const char* ObjectFormatName(ObjectFormat format);
std::optional<ObjectFormat> ParseObjectFormat(std::string_view text);

// The SUM value a SUM file carries.
enum class SumMethod { Sum8_8, Sum8_16, Sum16_16 };
inline constexpr std::array<SumMethod, 3> kSumMethods = {SumMethod::Sum8_8, SumMethod::Sum8_16,
                                                         SumMethod::Sum16_16};
// "8-8SUM", "8-16SUM", "16-16SUM".
const char* SumMethodName(SumMethod method);
std::optional<SumMethod> ParseSumMethod(std::string_view text);

// Which files a save writes.
enum class FileType { ObjectOnly, SumOnly, ObjectAndSum };
inline constexpr std::array<FileType, 3> kFileTypes = {FileType::ObjectOnly, FileType::SumOnly,
                                                       FileType::ObjectAndSum};
// "Object File Only", "YSM File Only", "Object and YSM File".
const char* FileTypeName(FileType type);
std::optional<FileType> ParseFileType(std::string_view text);

} // namespace quillon
