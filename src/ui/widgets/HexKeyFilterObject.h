#pragma once

#include "entry/HexKeyFilter.h"

#include <QClipboard>
#include <QObject>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;

namespace quillon::ui {

// Hands every typed character of a QLineEdit to one of the core's key
// filters before it reaches the field, the text of a selection counting as
// gone (a digit typed over it replaces it). Keys that insert nothing (cursor
// keys, Home, End, Delete, Return, Escape) are not filtered, nor are the
// field's own Select All, Copy, Cut, Undo and Redo. Pasted text (Ctrl+V,
// Shift+Insert, the context menu, the middle button) goes through the same
// rules, whole or not at all.
class HexKeyFilterObject : public QObject {
    Q_OBJECT
  public:
    using Filter = KeyFilter;

    HexKeyFilterObject(QLineEdit* field, Filter filter);

    // Installs filter on field; the filter object is owned by the field.
    static void Install(QLineEdit* field, Filter filter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool filterKey(QKeyEvent* key);
    void paste(QClipboard::Mode mode);
    void showMenu(QContextMenuEvent* event);

    QLineEdit* field_;
    Filter filter_;
};

} // namespace quillon::ui
