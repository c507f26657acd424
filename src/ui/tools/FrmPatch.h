#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Tools -> Patch…: bytes, a number or a text put at an address, or a
// pattern repeated over a range, as a production image needs them (a
// serial number, a version string, a header's padding). Enter applies and
// the window stays open for the next patch; Escape closes it. The fields
// and choices are remembered under "Patch".
class FrmPatch : public ModalDialog {
    Q_OBJECT
  public:
    // The kinds, in the order Combo1 offers them.
    enum class Kind { Bytes, Number, Text, Pattern };

    explicit FrmPatch(AppContext& context, QWidget* parent = nullptr);

    static void open(AppContext& context, QWidget* parent);
    // Opened at first (the Hex View's selection), with first..last as the
    // range should Pattern be chosen.
    static void openForSelection(AppContext& context, QWidget* parent, std::int64_t first,
                                 std::int64_t last);

  private:
    void buildWidgets();
    void fillFromSettings();
    void storeSettings();
    void updateEnabled();
    void apply();
    void closeAndStore();
    Kind kind() const;
    // The address field checked and completed; false after a message.
    bool takeAddress(std::int64_t& address);
    // What was written, for the status bar.
    void report(std::int64_t first, std::int64_t last, std::uint64_t overlapsBefore);

    AppContext& context_;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr; // address
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr; // kind
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr; // value
    QLabel* Label4 = nullptr;
    QComboBox* Combo2 = nullptr; // width in bytes
    QLabel* Label5 = nullptr;
    QComboBox* Combo3 = nullptr; // byte order
    QCheckBox* Check1 = nullptr; // Add NUL
    QLabel* Label6 = nullptr;
    QLineEdit* Text3 = nullptr; // pattern first
    QLabel* Label7 = nullptr;
    QLineEdit* Text4 = nullptr; // pattern last

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
