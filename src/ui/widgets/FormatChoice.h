#pragma once

#include "base/SettingsStore.h"
#include "load/ObjectFileLoader.h"
#include "ui/widgets/AppContext.h"

#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillon::ui {

// The settings a format choice opens with and remembers.
struct FormatChoiceKeys {
    SettingKey format;
    SettingKey family;
    SettingKey alt;
};

// Which format a file is read as, in place of the rule by name and content:
// ELF, UF2 (with a family, or all of them), DFU (with an alternate setting,
// or all targets), TI-TXT, and HEX, S, BIN to override the rule. With
// byRule, its first item leaves the choice to the rule. The family and
// alternate setting are enabled only for their format.
class FormatChoice {
  public:
    FormatChoice(QWidget& owner, AppContext& context, const FormatChoiceKeys& keys, bool byRule);

    // Three rows from row of grid, in columns column and column + 1.
    void layOut(QGridLayout* grid, int row, int column = 0) const;
    // From the settings: the stored format, else the first item.
    void restore();
    void store() const;
    // Its controls in the order Tab takes them.
    std::vector<QWidget*> tabChain() const;

    // The format chosen, nothing for the rule.
    std::optional<LoadFormat> format() const;
    void select(std::optional<LoadFormat> format);
    // The whole choice, checked; nothing after the message.
    std::optional<LoadChoice> check() const;
    // The format the first bytes of the file at path show (ELF, UF2, DfuSe),
    // when they show one: picked, as a drop picks it.
    void selectByContent(const QString& path);

    QComboBox* cmbformat = nullptr;
    QComboBox* cmbfamily = nullptr;
    QLineEdit* txtalt = nullptr;

  private:
    void updateEnabled();

    AppContext& context_;
    FormatChoiceKeys keys_;
    bool byRule_;
    QLabel* lblformat = nullptr;
    QLabel* lblfamily = nullptr;
    QLabel* lblalt = nullptr;
};

// The formats a Load As window offers, in its order.
inline constexpr LoadFormat kLoadAsFormats[] = {
    LoadFormat::Elf,      LoadFormat::Uf2,     LoadFormat::DfuSe, LoadFormat::TiTxt,
    LoadFormat::IntelHex, LoadFormat::SRecord, LoadFormat::Binary};

// The format a file's first bytes show, of those read only when asked for
// (ELF, UF2, DfuSe); nothing for any other file.
std::optional<LoadFormat> ContainerOfFile(const QString& path);

} // namespace quillon::ui
