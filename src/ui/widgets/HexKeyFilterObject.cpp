#include "ui/widgets/HexKeyFilterObject.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace quillon::ui {

namespace {
// Keys that carry a control character as text but insert nothing: they keep
// their usual function, and Return and Escape still reach the dialog's
// default and cancel buttons. Backspace passes the filter anyway.
bool IsEditingKey(int key) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}
} // namespace

HexKeyFilterObject::HexKeyFilterObject(QLineEdit* field, Filter filter)
    : QObject(field), field_(field), filter_(filter) {}

void HexKeyFilterObject::Install(QLineEdit* field, Filter filter) {
    field->installEventFilter(new HexKeyFilterObject(field, filter));
}

bool HexKeyFilterObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty() || IsEditingKey(key->key())) {
        return false;
    }
    const QString text = key->text();
    const QChar typed = text.at(0);
    if (text.size() != 1 || typed.unicode() > 0x7F) {
        return true;
    }
    const QByteArray current = field_->text().toUtf8();
    const std::optional<char> result =
        filter_(std::string_view(current.constData(), static_cast<std::size_t>(current.size())),
                static_cast<char>(typed.unicode()));
    if (!result) {
        return true;
    }
    if (*result == static_cast<char>(typed.unicode())) {
        return false;
    }
    // Folded to upper case: deliver the replaced character instead, so that
    // the field's own editing (selection, undo) handles it as typed.
    QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(*result)),
                       key->isAutoRepeat(), static_cast<ushort>(key->count()));
    QCoreApplication::sendEvent(field_, &replaced);
    return true;
}

} // namespace quillon::ui
