#pragma once

#include <QObject>

namespace quillon::ui {

// Keeps every redo key of a text field the field's own, as its undo key is:
// Ctrl+Y is not a redo key of the field on every desktop, and without this it
// would reach the image's Redo while the field's Ctrl+Z undoes its typing.
// Installed on the application; owned by the window that installs it.
class FieldRedoKeys : public QObject {
    Q_OBJECT
  public:
    explicit FieldRedoKeys(QObject* owner);

    static void Install(QObject* owner);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quillon::ui
