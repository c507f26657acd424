/*
 * Makes a table act as a single control for the keyboard. Install turns off the table's own Tab
 * navigation and hangs the object on it as an event filter, so keys arrive here before the table
 * sees them. Ctrl+Tab moves the selection through step, while the choosing keys and a double click
 * both end in rowChosen.
 */
#include "ui/widgets/RowTableKeys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableView>

namespace quillon::ui {

RowTableKeys::RowTableKeys(QTableView* table) : QObject(table), table_(table) {}

RowTableKeys* RowTableKeys::Install(QTableView* table) {
    auto* keys = new RowTableKeys(table);
    // Tab cell by cell would stop five times a row and never leave.
    table->setTabKeyNavigation(false);
    table->installEventFilter(keys);
    connect(table, &QTableView::doubleClicked, keys,
            [keys](const QModelIndex& index) { emit keys->rowChosen(index.row()); });
    return keys;
}

void RowTableKeys::step(int rows) {
    const QAbstractItemModel* model = table_->model();
    if (model == nullptr || model->rowCount() == 0) {
        return;
    }
    const QModelIndex current = table_->currentIndex();
    // With no current row the first one is taken, whatever rows says. Otherwise the clamp stops at
    // the ends: in a table of 5 rows, row 4 plus 1 gives 5 and stays at 4.
    const int row = current.isValid() ? current.row() + rows : 0;
    table_->selectRow(std::clamp(row, 0, model->rowCount() - 1));
}

bool RowTableKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Coming in by keyboard, the current row is one the user can see.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (focus->reason() != Qt::MouseFocusReason && !table_->currentIndex().isValid()) {
            step(0);
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
    switch (key->key()) {
    case Qt::Key_Tab:
        if (ctrl) {
            step(1);
            return true;
        }
        break;
    // Qt reports Shift+Tab as Backtab, so Ctrl+Shift+Tab lands here.
    case Qt::Key_Backtab:
        if (ctrl) {
            step(-1);
            return true;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (table_->currentIndex().isValid()) {
            emit rowChosen(table_->currentIndex().row());
        }
        // Consumed even without a current row, so that Enter does not travel on to a dialog's
        // default button.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillon::ui
