#pragma once

#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Fill Gaps: sets the bytes of a range that nothing has written yet to one
// byte. Its fields are Block Store's, checked as Block Store checks them.
class FrmFillGaps : public ModalDialog {
    Q_OBJECT
  public:
    FrmFillGaps(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over parent and runs it modally.
    static void open(AppContext& context, QWidget* parent);

  private:
    void fill();

    AppContext& context_;

    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace quillon::ui
