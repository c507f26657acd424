#pragma once

#include "ui/dialogs/SaveDialogOps.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/ModalDialog.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillon::ui {

class DirectoryList;
class DriveDirFileSelector;

// The File Save dialog: writes a range of the image as an object file and a
// SUM file. "Save" hands the dialog, as SaveDialogOps, to RunSave.
class FrmSave : public ModalDialog, private SaveDialogOps {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields from the settings store;
    // open() runs it modally.
    explicit FrmSave(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);

  private:
    void buildWidgets();
    void connectEvents();
    void fillFromSettings();

    // The enabling rules, applied to the text the user chose.
    void applyTypeRule(const QString& fileType);
    void applyFormatRule(const QString& format);
    void fileClicked(const QString& name);
    void save();

    // SaveDialogOps over the controls.
    QString FirstAddressText() const override;
    void SetFirstAddressText(const QString& text) override;
    QString LastAddressText() const override;
    void SetLastAddressText(const QString& text) override;
    QString RecordLengthText() const override;
    QString FileNameText() const override;
    void SetFileNameText(const QString& text) override;
    QString FileTypeText() const override;
    QString ObjectFormatText() const override;
    QString SumFormatText() const override;
    QString DirectoryPath() const override;
    QString DriveName() const override;
    QStringList ListedFileNames() const override;
    void SetBusy(bool busy) override;
    void SetHourglass(bool on) override;
    void Inform(const QString& text) override;
    void ShowWorkerMessage(const Message& message) override;
    Answer AskOverwrite(const QString& text) override;
    void Close() override;
    void PaintNow() override;

    AppContext& context_;
    std::optional<BusyGuard> busy_;

    QGroupBox* Frame1 = nullptr;
    DriveDirFileSelector* selector_ = nullptr;
    QComboBox* Drive2 = nullptr;
    DirectoryList* Dir2 = nullptr;
    QListWidget* File2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;

    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Combo2 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* Combo3 = nullptr;

    QPushButton* Command5 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
