#include "ui/widgets/HexKeyFilterObject.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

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

// The field's own commands that change nothing but the selection and the
// clipboard, or undo its own edits: the field does them as ever.
bool IsFieldCommand(const QKeyEvent* key) {
    return key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
           key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
           key->matches(QKeySequence::Redo);
}

std::string ToStd(const QString& text) {
    return text.toStdString();
}

FieldEdit EditOf(const QLineEdit& field, const std::string& text) {
    FieldEdit edit;
    edit.text = text;
    if (field.hasSelectedText()) {
        edit.selectionStart = static_cast<std::size_t>(field.selectionStart());
        edit.selectionLength = static_cast<std::size_t>(field.selectedText().size());
    } else {
        edit.selectionStart = static_cast<std::size_t>(field.cursorPosition());
    }
    return edit;
}
} // namespace

HexKeyFilterObject::HexKeyFilterObject(QLineEdit* field, Filter filter)
    : QObject(field), field_(field), filter_(filter) {}

void HexKeyFilterObject::Install(QLineEdit* field, Filter filter) {
    field->installEventFilter(new HexKeyFilterObject(field, filter));
}

void HexKeyFilterObject::paste(QClipboard::Mode mode) {
    if (field_->isReadOnly()) {
        return;
    }
    const std::string text = ToStd(field_->text());
    const std::optional<std::string> taken = FilterPaste(
        filter_, EditOf(*field_, text), ToStd(QGuiApplication::clipboard()->text(mode)));
    if (taken) {
        // insert() replaces the selection and is one step of the field's undo.
        field_->insert(QString::fromStdString(*taken));
    }
}

bool HexKeyFilterObject::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
        showMenu(static_cast<QContextMenuEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where there is one.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            field_->deselect();
            field_->setCursorPosition(field_->cursorPositionAt(mouse->position().toPoint()));
            paste(QClipboard::Selection);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool HexKeyFilterObject::filterKey(QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) {
        paste(QClipboard::Clipboard);
        return true;
    }
    if (IsFieldCommand(key)) {
        return false;
    }
    if (key->text().isEmpty() || IsEditingKey(key->key())) {
        return false;
    }
    const QString text = key->text();
    const QChar typed = text.at(0);
    if (text.size() != 1 || typed.unicode() > 0x7F) {
        return true;
    }
    const std::string current = ToStd(field_->text());
    const std::optional<char> result =
        FilterTyped(filter_, EditOf(*field_, current), static_cast<char>(typed.unicode()));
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

// The field's own menu, with its Paste going through the filter. Qt names
// the menu's actions by their text only, which ends in the shortcut.
void HexKeyFilterObject::showMenu(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(field_->createStandardContextMenu());
    const QString pasteKeys =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(pasteKeys)) {
            action->setObjectName(QStringLiteral("edit-paste"));
            action->disconnect(field_);
            connect(action, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
        }
    }
    menu->exec(event->globalPos());
}

} // namespace quillon::ui
