#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/FillRangeForm.h"
#include "ui/widgets/ModalDialog.h"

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

    FillRangeForm form_;
};

} // namespace quillon::ui
