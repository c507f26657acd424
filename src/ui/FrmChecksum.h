#pragma once

#include "sums/ChecksumCatalogue.h"
#include "ui/AppContext.h"
#include "ui/ModalDialog.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Tools -> Checksum: a CRC, ADLER-32 or SUM of a range, shown and, when
// asked, stored into the image. Like the SUM dialog it stays open after a
// calculation and remembers its fields only when left with "Close".
class FrmChecksum : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmChecksum(AppContext& context, QWidget* parent = nullptr);

    static void open(AppContext& context);
    // Opened with first..last in place of the remembered range (the Hex
    // View's selection).
    static void openForRange(AppContext& context, const QString& first, const QString& last);

  private:
    void buildWidgets();
    void fillFromSettings();
    void calculate();
    void closeAndStore();
    void updateEnabled();
    // The chosen algorithm, CUSTOM with its fields checked; nothing after a
    // message.
    std::optional<ChecksumAlgorithm> takeAlgorithm();

    AppContext& context_;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;

    QGroupBox* Frame2 = nullptr;
    QComboBox* Combo1 = nullptr;

    QGroupBox* Frame3 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text5 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text6 = nullptr;

    QGroupBox* Frame4 = nullptr;
    QLineEdit* Text7 = nullptr;

    QGroupBox* Frame5 = nullptr;
    QCheckBox* Check3 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo2 = nullptr;

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
