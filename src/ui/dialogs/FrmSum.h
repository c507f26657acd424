#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// The SUM dialog: the three SUM values of a range of the image. It stays
// open after a calculation so that further ranges can be tried; only "Close"
// remembers the range.
class FrmSum : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmSum(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    void calculate();
    void closeAndStore();

    AppContext& context_;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text7 = nullptr;

    QGroupBox* Frame2 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text3 = nullptr;

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
