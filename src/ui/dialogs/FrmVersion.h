#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

class QLabel;
class QPushButton;

namespace quillon::ui {

// Help -> Version: the program's name and version, closed by its one button.
class FrmVersion : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmVersion(QWidget* parent = nullptr);
    static void open(AppContext& context);

  private:
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* OK_Button = nullptr;
};

} // namespace quillon::ui
