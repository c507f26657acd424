#pragma once

#include "base/TextCompare.h"
#include "entry/Choices.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>

namespace quillon {

// EqualsIgnoringCase over Qt's texts, compared in their UTF-8 form.
inline bool EqualsIgnoringCase(const QString& a, const QString& b) {
    return EqualsIgnoringCase(a.toStdString(), b.toStdString());
}

} // namespace quillon

namespace quillon::ui {

// A choice's name as a Qt text.
inline QString ChoiceText(const char* name) {
    return QString::fromLatin1(name);
}

// A combo box's items: the names of its choices in their order.
template <typename Choice, std::size_t N>
QStringList ChoiceItems(const std::array<Choice, N>& choices, const char* (*name)(Choice)) {
    QStringList items;
    for (Choice choice : choices) {
        items << ChoiceText(name(choice));
    }
    return items;
}

// The choice a field's text names, if any.
inline std::optional<ObjectFormat> ParseObjectFormat(const QString& text) {
    return quillon::ParseObjectFormat(text.toStdString());
}
inline std::optional<FileType> ParseFileType(const QString& text) {
    return quillon::ParseFileType(text.toStdString());
}
inline std::optional<SumMethod> ParseSumMethod(const QString& text) {
    return quillon::ParseSumMethod(text.toStdString());
}

// The completion message of a save: the format and the files it wrote.
QString SaveCompleteMessage(FileType type, ObjectFormat format);

} // namespace quillon::ui
