#pragma once

#include <QObject>

class QTableView;

namespace quillon::ui {

// A table of rows among a window's other controls, worked by keyboard as
// one control: Tab and Shift+Tab leave it, Ctrl+Tab and Ctrl+Shift+Tab step
// to the next and the previous row, the arrows move the current row (which
// is always the selected one), and Enter, Space or a double click choose it.
class RowTableKeys : public QObject {
    Q_OBJECT
  public:
    // Sets table up for this and returns the object that reports its choices
    // (owned by the table).
    static RowTableKeys* Install(QTableView* table);

  signals:
    void rowChosen(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit RowTableKeys(QTableView* table);
    void step(int rows);

    QTableView* table_;
};

} // namespace quillon::ui
