#pragma once

#include "sums/ChecksumCatalogue.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Tools -> Checksum: a CRC, ADLER-32, SUM or digest of a range, shown and, when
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
    // Shows the CUSTOM fields' own values while CUSTOM is chosen and empty
    // fields otherwise, keeping what the user typed for the next time.
    void showCustomFields();
    // Takes the CUSTOM fields' values while they are shown.
    void keepCustomFields();
    // Any change that would give another value empties the result: a value
    // never stands beside an algorithm or range it was not computed for.
    void clearResult();
    void showResult(const QString& text);
    // The chosen algorithm, CUSTOM with its fields checked; nothing after a
    // message.
    std::optional<ChecksumAlgorithm> takeAlgorithm();

    AppContext& context_;

    struct CustomFields {
        QString width;
        QString poly;
        QString init;
        QString xorout;
        bool refin = false;
        bool refout = false;
    };
    CustomFields custom_;
    bool showingCustom_ = false;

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
