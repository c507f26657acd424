#pragma once

#include "ui/widgets/AppContext.h"
#include "ui/widgets/FileWindowForm.h"
#include "ui/widgets/ModalDialog.h"

#include <memory>

class QPushButton;

namespace quillon::ui {

// Load ELF: the sections of a linker's output file into a window of the
// image, optionally shifted by a signed offset.
class FrmLoadElf : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmLoadElf(AppContext& context, QWidget* parent = nullptr);
    ~FrmLoadElf() override;

    static void open(AppContext& context);
    // The same with path picked, as a drop of an ELF file opens it.
    static void openFor(AppContext& context, const QString& path);

    void setPath(const QString& path);

  private:
    void load();

    AppContext& context_;
    std::unique_ptr<FileWindowForm> form_;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdcancel = nullptr;
};

} // namespace quillon::ui
