#pragma once

#include "ui/widgets/AppContext.h"

#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace quillon::ui {

class MapBar;
class MapRuler;
class OverlapsModel;
class RangesModel;

// The Memory Map window: the whole image as a bar with its written ranges
// and overlaps, the two as tables, one summary line, and Fill Gaps. Not
// modal; it follows the image through refresh().
class FrmMap : public QWidget {
    Q_OBJECT
  public:
    explicit FrmMap(AppContext& context, QWidget* parent = nullptr);

    // Reads the image's written ranges again.
    void refresh();
    QString summaryText() const;
    // Which addresses the bar shows, and at how many bytes a pixel.
    QString viewText() const;
    // Where fewer overlaps are listed than were found: how many and why;
    // empty when every one is listed.
    QString overlapsShownText() const;

  signals:
    // The user picked a range on the bar.
    void addressChosen(std::int64_t address);
    // The user chose a row of a table (click, double click, Enter, Space).
    void rangeChosen(std::int64_t first, std::int64_t last);
    // The user asked to see a range in the Hex View.
    void rangeShown(std::int64_t first, std::int64_t last);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void updateView();
    // The ranges table's current row, the one its menu acts on.
    std::optional<WrittenRange> currentRange() const;

    AppContext& context_;
    RangesModel* ranges_ = nullptr;
    OverlapsModel* overlaps_ = nullptr;

    MapBar* picmap = nullptr;
    MapRuler* picruler = nullptr;
    QLabel* lblview = nullptr;
    QPushButton* cmdwholeimage = nullptr;
    QLabel* lblranges = nullptr;
    QTableView* tblranges = nullptr;
    QLabel* lbloverlaps = nullptr;
    QTableView* tbloverlaps = nullptr;
    QLabel* lbloverlapsshown = nullptr;
    // The two tables share the window's height as the user drags it.
    QSplitter* spltables = nullptr;
    QLabel* lblsummary = nullptr;
    QPushButton* cmdfillgaps = nullptr;
    QAction* mnushowhex = nullptr;
    QAction* mnucopyrange = nullptr;
    QAction* mnuexportrange = nullptr;
    QAction* mnuclearrange = nullptr;
};

} // namespace quillon::ui
