#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/FillRangeForm.h"
#include "ui/widgets/ModalDialog.h"

namespace quillon::ui {

// The Block Store dialog: fills a range of the image with one byte. A first
// address above the last fills around the end of the image.
class FrmStore : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmStore(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    void store();

    AppContext& context_;

    FillRangeForm form_;
};

} // namespace quillon::ui
