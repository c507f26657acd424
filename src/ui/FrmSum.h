#pragma once

#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

namespace quillon::ui {

// The SUM dialog: the three SUM values of a range of the image.
class FrmSum : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmSum(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    AppContext& context_;
};

} // namespace quillon::ui
