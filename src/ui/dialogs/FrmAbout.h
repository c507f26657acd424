#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

#include <QString>

class QLabel;
class QPushButton;

namespace quillon::ui {

// Help -> About: what a problem report needs to say of this program, the
// version, the Qt it runs on and the vector instructions in use, closed by
// its one button.
class FrmAbout : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmAbout(QWidget* parent = nullptr);
    static void open(AppContext& context);

    // "AVX2", "SSE2" or "none": the level the record codecs use.
    static QString SimdText();

  private:
    QLabel* lblname = nullptr;
    QLabel* lblversion = nullptr;
    QLabel* lblqt = nullptr;
    QLabel* lblsimd = nullptr;
    QPushButton* cmdok = nullptr;
};

} // namespace quillon::ui
