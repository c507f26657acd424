#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/FileWindowForm.h"
#include "ui/widgets/FormatChoice.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace quillon::ui {

class CompareModel;
class DifferenceMarks;

// The Compare window: the image against a file loaded by the loader's own
// rules, its ranges that differ or are written on one side only as a table
// and a summary line. Not modal; while it is open, marks holds the ranges
// of its last compare for the Memory Map and the Hex View.
class FrmCompare : public QWidget {
    Q_OBJECT
  public:
    FrmCompare(AppContext& context, DifferenceMarks& marks, QWidget* parent = nullptr);
    ~FrmCompare() override;

    QString summaryText() const;
    // A new image: the window is that of the new range, as File Load's is.
    void takeRange(const QString& first, const QString& last);

  signals:
    // The user picked a range in the table.
    void rangeChosen(std::int64_t first, std::int64_t last);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void compare();
    // The image changed after the compare: the table is of the image as it was.
    void imageChanged();

    AppContext& context_;
    DifferenceMarks& marks_;
    std::unique_ptr<FileWindowForm> form_;
    std::unique_ptr<FormatChoice> choice_;
    CompareModel* model_ = nullptr;
    QString summary_;

    QPushButton* cmdcompare = nullptr;
    QTableView* tblcompare = nullptr;
    QLabel* lblsummary = nullptr;
};

} // namespace quillon::ui
