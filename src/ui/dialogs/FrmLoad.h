#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/ModalDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillon::ui {

class DirectoryList;
class DriveDirFileSelector;

// The File Load dialog: loads an object file into a window of the image,
// optionally shifted by a signed offset.
class FrmLoad : public ModalDialog {
    Q_OBJECT
  public:
    // Builds the dialog and fills its fields; open() runs it modally.
    explicit FrmLoad(AppContext& context, QWidget* parent = nullptr);

    // Creates the dialog afresh over the main window and runs it modally.
    static void open(AppContext& context);
    // The same with path's drive, directory and file picked, as a drop of
    // that file onto the main window opens it. Nothing loads until "Load".
    static void openFor(AppContext& context, const QString& path);

    // Picks path's drive, directory and file; false when the file cannot be
    // picked (the lists then show as much of the way there as they could).
    bool pickPath(const QString& path);

  private:
    void restoreFromStore();
    void load();

    AppContext& context_;
    DriveDirFileSelector* selector_ = nullptr;

    QComboBox* Drive1 = nullptr;
    DirectoryList* Dir1 = nullptr;
    QListWidget* File1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace quillon::ui
