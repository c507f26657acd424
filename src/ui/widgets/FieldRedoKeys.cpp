#include "ui/widgets/FieldRedoKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace quillon::ui {

namespace {
bool IsRedoKey(const QKeyEvent* key) {
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->matches(QKeySequence::Redo) ||
           (key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier);
}
} // namespace

FieldRedoKeys::FieldRedoKeys(QObject* owner) : QObject(owner) {}

void FieldRedoKeys::Install(QObject* owner) {
    QCoreApplication::instance()->installEventFilter(new FieldRedoKeys(owner));
}

bool FieldRedoKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return false;
    }
    // A field that only shows a value leaves the keys to the image, as it
    // does Ctrl+Z.
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr || field->isReadOnly() || !IsRedoKey(static_cast<QKeyEvent*>(event))) {
        return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Accepted, the key goes to the field as a key press, not to a shortcut.
        event->accept();
        return true;
    }
    field->redo();
    return true;
}

} // namespace quillon::ui
