#pragma once

#include "base/SettingsStore.h"
#include "entry/FieldChecks.h"
#include "ui/widgets/AppContext.h"

#include <QString>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quillon::ui {

// The settings a file-and-window form opens with and remembers.
struct FileWindowKeys {
    SettingKey file;
    SettingKey first;
    SettingKey last;
    SettingKey offsetOn;
    SettingKey offset;
};

// A file picked through the platform's open dialog (or typed), the window
// and the offset with File Load's key filters and checks: what Compare and
// Load As take.
class FileWindowForm {
  public:
    // Builds the controls as children of owner; nameFilter is the open
    // dialog's filter.
    FileWindowForm(QWidget& owner, AppContext& context, const FileWindowKeys& keys,
                   QString nameFilter);

    // The controls laid out in rows, from row 0 of grid.
    void layOut(QGridLayout* grid) const;
    // Fields from the settings, else the image's range, no offset.
    void restore();
    // Checks the fields as File Load does, shows the completed addresses;
    // on a failure shows its message and returns false.
    bool check(LoadValues& values) const;
    // Keeps the fields for next time.
    void store() const;
    // Its controls in the order Tab takes them.
    std::vector<QWidget*> tabChain() const;

    QString path() const;
    void setPath(const QString& path);

    QLineEdit* txtfile = nullptr;
    QPushButton* cmdbrowse = nullptr;
    QLineEdit* txtfirst = nullptr;
    QLineEdit* txtlast = nullptr;
    QCheckBox* chkoffset = nullptr;
    QLineEdit* txtoffset = nullptr;

  private:
    void browse();

    QWidget& owner_;
    AppContext& context_;
    FileWindowKeys keys_;
    QString nameFilter_;
    QLabel* lblfile = nullptr;
    QLabel* lblfirst = nullptr;
    QLabel* lbllast = nullptr;
};

} // namespace quillon::ui
