#pragma once

#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

namespace quillon::ui {

// The File Load dialog: loads an object file into a window of the image.
class FrmLoad : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmLoad(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    AppContext& context_;
};

} // namespace quillon::ui
