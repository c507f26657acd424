/*
 * Builds the line edits that dialogs share and reads their remembered texts, each field leaving
 * here with its object name set.
 */
#include "ui/DialogWidgets.h"

#include "ui/FixedFont.h"

#include <QLineEdit>

namespace quillon::ui {

QLineEdit* HexField(const char* name, HexKeyFilterObject::Filter filter, FieldFont font) {
    auto* field = Named(new QLineEdit, name);
    if (font == FieldFont::Fixed) {
        field->setFont(FixedFont());
    }
    HexKeyFilterObject::Install(field, filter);
    return field;
}

QLineEdit* ResultField(const char* name) {
    auto* field = Named(new QLineEdit, name);
    field->setFont(FixedFont());
    field->setReadOnly(true);
    // Out of the Tab order, yet a click still gives focus, so the result can be selected and
    // copied.
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

QString StoredOr(SettingsStore& settings, SettingKey key, const QString& fallback) {
    // An empty stored text counts as none, so fallback replaces it.
    const QString stored = QString::fromStdString(settings.Read(key));
    return stored.isEmpty() ? fallback : stored;
}

} // namespace quillon::ui
