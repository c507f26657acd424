#pragma once

#include "export/ExportOptions.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Tools -> Export: a range as a file every common reader reads alike, with
// every choice of the batch tool's --export. It checks the fields, asks
// before replacing a file, writes, and shows the files written; the choices
// are kept for the next opening once an export is done.
class FrmExport : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmExport(AppContext& context, QWidget* parent = nullptr);

    static void open(AppContext& context);
    // With the range of a row of the Memory Map.
    static void openForRange(AppContext& context, QWidget* parent, std::int64_t first,
                             std::int64_t last);

    // The platform's save dialog behind "Browse…"; tests put their own.
    using FileChooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void setFileChooser(FileChooser chooser);

  private:
    void buildWidgets();
    void fillFromSettings();
    void storeSettings();
    void updateEnabled();
    void browse();
    void formatFromName();
    void exportFiles();
    bool containerChoices(ExportOptions& o) const;

    AppContext& context_;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* Combo1 = nullptr;

    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QCheckBox* Check1 = nullptr;

    QGroupBox* Frame3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* Combo3 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text5 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* Combo4 = nullptr;

    QGroupBox* Frame4 = nullptr;
    QCheckBox* Check4 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* Combo5 = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* Combo6 = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* Combo7 = nullptr;
    QCheckBox* Check5 = nullptr;

    // The formats beyond File Save's: UF2's family, DFU's suffix and target,
    // C's symbol.
    QGroupBox* Frame5 = nullptr;
    QLabel* Label14 = nullptr;
    QComboBox* Combo8 = nullptr;
    QLabel* Label15 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* Text10 = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Text11 = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* Text12 = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Text13 = nullptr;

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
