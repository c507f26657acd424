#pragma once

#include "image/FieldChecks.h"
#include "ui/UserMessages.h"

#include <QLineEdit>
#include <QString>
#include <string>

namespace quillon::ui {

// A field's text as the checks take it.
inline std::string FieldText(const QLineEdit* field) {
    return field->text().toStdString();
}

// Shows a text the checks gave back (an address completed or kept as it
// was); a field whose text is unchanged is left alone, cursor and all.
inline void ShowFieldText(QLineEdit* field, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (field->text() != shown) {
        field->setText(shown);
    }
}

// A failed check's message box.
inline void Refuse(UserMessages& messages, FieldError error) {
    messages.Inform(QString::fromUtf8(FieldErrorText(error)));
}

} // namespace quillon::ui
