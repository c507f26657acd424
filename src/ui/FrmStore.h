#pragma once

#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

namespace quillon::ui {

// The Block Store dialog: fills a range of the image with one byte.
class FrmStore : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmStore(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    AppContext& context_;
};

} // namespace quillon::ui
