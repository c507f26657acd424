/*
 * Gives each dialog choice its text and finds the choice a text names. Each parser passes its own
 * name function to ParseChoice, so showing and reading share one spelling.
 */
#include "entry/Choices.h"

#include "entry/ParseChoice.h"

namespace quillon {

const char* ObjectFormatName(ObjectFormat format) {
    switch (format) {
    case ObjectFormat::Binary:
        return "BIN";
    case ObjectFormat::IntelHex:
        return "HEX";
    case ObjectFormat::SRecord:
        return "S";
    }
    // Reached only by a value that is no enumerator, such as one cast from an integer. A new
    // enumerator needs a case here and an entry in kObjectFormats; without the entry its name
    // would show but not parse.
    return "";
}

std::optional<ObjectFormat> ParseObjectFormat(std::string_view text) {
    return ParseChoice(kObjectFormats, &ObjectFormatName, text);
}

const char* SumMethodName(SumMethod method) {
    switch (method) {
    case SumMethod::Sum8_8:
        return "8-8SUM";
    case SumMethod::Sum8_16:
        return "8-16SUM";
    case SumMethod::Sum16_16:
        return "16-16SUM";
    }
    return "";
}

std::optional<SumMethod> ParseSumMethod(std::string_view text) {
    return ParseChoice(kSumMethods, &SumMethodName, text);
}

const char* FileTypeName(FileType type) {
    switch (type) {
    case FileType::ObjectOnly:
        return "Object File Only";
    case FileType::SumOnly:
        return "YSM File Only";
    case FileType::ObjectAndSum:
        return "Object and YSM File";
    }
    return "";
}

std::optional<FileType> ParseFileType(std::string_view text) {
    return ParseChoice(kFileTypes, &FileTypeName, text);
}

} // namespace quillon
