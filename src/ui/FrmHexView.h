#pragma once

#include "ui/AppContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

class HexViewArea;

// The Hex View window: the whole image, read-only, with a Go To field and
// copying of a selection. Not modal; it follows the image through refresh().
class FrmHexView : public QWidget {
    Q_OBJECT
  public:
    explicit FrmHexView(AppContext& context, QWidget* parent = nullptr);

    void refresh();
    // A new image: Go To starts from its first address, as the dump does.
    void takeRange(const QString& first, const QString& last);
    // Scrolls to address (inside the image) and selects its byte.
    void showAddress(std::int64_t address);
    // Scrolls to first and selects first..last (both inside the image).
    void showRange(std::int64_t first, std::int64_t last);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void goTo();
    void copy();
    // The limit's message, with the limit and the selection's size.
    void refuseCopy();

    AppContext& context_;

    QLabel* lblgoto = nullptr;
    QLineEdit* txtgoto = nullptr;
    QPushButton* cmdgoto = nullptr;
    QPushButton* cmdcopy = nullptr;
    HexViewArea* pichex = nullptr;
};

} // namespace quillon::ui
