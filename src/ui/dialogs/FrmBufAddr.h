#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Set Up -> Buffer Address: replaces the image by a new one for the range
// entered, and moves every dialog's remembered range to it.
class FrmBufAddr : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmBufAddr(AppContext& context, QWidget* parent = nullptr);
    static void open(AppContext& context);

  private:
    void confirm();

    AppContext& context_;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Cmdok = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace quillon::ui
