#pragma once

#include <QString>
#include <optional>

namespace quillon::ui {

// The File Save dialog's "FileType" choices.
enum class SaveFileType { ObjectOnly, SumOnly, ObjectAndSum };

// The "Object FileFormat" choices.
enum class ObjectFormat { Bin, Hex, SRecord };

// The choices match their item texts without regard to letter case; any other
// text has no choice.
std::optional<SaveFileType> ParseSaveFileType(const QString& text);
std::optional<ObjectFormat> ParseObjectFormat(const QString& text);

// "BIN", "HEX" or "S": the item text, also used as the file extension.
QString ObjectFormatName(ObjectFormat format);

// "HEX File Save Complete!", "YSM File Save Complete!", "S and YSM File Save
// Complete!", ...
QString SaveCompleteMessage(SaveFileType type, ObjectFormat format);

} // namespace quillon::ui
