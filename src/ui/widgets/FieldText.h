#pragma once

#include "entry/FieldChecks.h"
#include "ui/widgets/UserMessages.h"

#include <QLineEdit>
#include <QString>
#include <optional>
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

// Checks a first and last address field as a sum's range, and shows the
// texts the check completed. range holds what the check leaves there, also
// when it fails.
inline std::optional<FieldError> CheckRangeFields(const BufferArea& area, QLineEdit* first,
                                                  QLineEdit* last, AddressRange& range) {
    RangeText texts{FieldText(first), FieldText(last)};
    std::optional<FieldError> failure = CheckSumFields(area, texts, range);
    ShowFieldText(first, texts.first);
    ShowFieldText(last, texts.last);
    return failure;
}

// A failed check's message box.
inline void Refuse(UserMessages& messages, FieldError error) {
    messages.Inform(QString::fromUtf8(FieldErrorText(error)));
}

// The same with what the values say beyond the message under it, when they
// say anything.
inline void Refuse(UserMessages& messages, FieldError error, const std::string& detail) {
    if (detail.empty()) {
        Refuse(messages, error);
        return;
    }
    messages.InformWithReason(QString::fromUtf8(FieldErrorText(error)),
                              QString::fromStdString(detail));
}

} // namespace quillon::ui
