/*
 * Turns the texts picked in the save dialog into enum values and back into words for the user. A
 * text that matches no choice gives nullopt, which leaves the refusal and its wording to the
 * caller. The format names stand only in ObjectFormatName: ParseObjectFormat compares against its
 * results and SaveCompleteMessage builds on them, so changing a name there changes what is
 * accepted and what is announced together.
 */
#include "ui/SaveChoices.h"

namespace quillon::ui {

namespace {
bool SameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
} // namespace

std::optional<SaveFileType> ParseSaveFileType(const QString& text) {
    if (SameText(text, "Object File Only")) {
        return SaveFileType::ObjectOnly;
    }
    if (SameText(text, "YSM File Only")) {
        return SaveFileType::SumOnly;
    }
    if (SameText(text, "Object and YSM File")) {
        return SaveFileType::ObjectAndSum;
    }
    return std::nullopt;
}

std::optional<ObjectFormat> ParseObjectFormat(const QString& text) {
    // A format left out of this list is never recognised, even if ObjectFormatName has a name for
    // it.
    for (ObjectFormat f : {ObjectFormat::Bin, ObjectFormat::Hex, ObjectFormat::SRecord}) {
        if (text.compare(ObjectFormatName(f), Qt::CaseInsensitive) == 0) {
            return f;
        }
    }
    return std::nullopt;
}

QString ObjectFormatName(ObjectFormat format) {
    switch (format) {
    case ObjectFormat::Bin:
        return QStringLiteral("BIN");
    case ObjectFormat::Hex:
        return QStringLiteral("HEX");
    case ObjectFormat::SRecord:
        return QStringLiteral("S");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

QString SaveCompleteMessage(SaveFileType type, ObjectFormat format) {
    switch (type) {
    case SaveFileType::ObjectOnly:
        return ObjectFormatName(format) + QStringLiteral(" File Save Complete!");
    // The format plays no part here, since no object file is written.
    case SaveFileType::SumOnly:
        return QStringLiteral("YSM File Save Complete!");
    case SaveFileType::ObjectAndSum:
        return ObjectFormatName(format) + QStringLiteral(" and YSM File Save Complete!");
    }
    return {};
}

} // namespace quillon::ui
