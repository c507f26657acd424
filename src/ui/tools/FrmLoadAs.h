#pragma once

#include "load/ObjectFileLoader.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/FileWindowForm.h"
#include "ui/widgets/FormatChoice.h"
#include "ui/widgets/ModalDialog.h"

#include <memory>
#include <optional>

class QPushButton;

namespace quillon::ui {

// Load As: a file in the format chosen, in place of the rule by name and
// content (ELF, UF2 with a family, DFU with an alternate setting, TI-TXT,
// or HEX, S, BIN), into a window of the image, optionally shifted by a
// signed offset.
class FrmLoadAs : public ModalDialog {
    Q_OBJECT
  public:
    explicit FrmLoadAs(AppContext& context, QWidget* parent = nullptr);
    ~FrmLoadAs() override;

    static void open(AppContext& context);
    // The same with path picked, and its format when known (a drop of an
    // ELF, UF2 or DfuSe file opens it so).
    static void openFor(AppContext& context, const QString& path,
                        std::optional<LoadFormat> format = std::nullopt);

    void setPath(const QString& path);
    FormatChoice& formatChoice() { return *choice_; }

  private:
    void load();

    AppContext& context_;
    std::unique_ptr<FileWindowForm> form_;
    std::unique_ptr<FormatChoice> choice_;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdcancel = nullptr;
};

} // namespace quillon::ui
