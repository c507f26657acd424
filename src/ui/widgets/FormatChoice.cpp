/*
 * Lets the user override how a file is read, with a UF2 family or a DFU alternate setting where
 * the format takes one. The format box's captions are its data: format parses the current caption,
 * while select and restore look captions up by text. An empty format stands for the rule by name
 * and content, in the settings as well as in the result. Each change of format runs updateEnabled,
 * and check reads only the extra field that belongs to the chosen format.
 */
#include "ui/widgets/FormatChoice.h"

#include "records/Uf2Families.h"
#include "ui/widgets/DialogWidgets.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quillon::ui {

namespace {

// Both captions also act as markers: format relies on this one not parsing as a format name, and
// store and check compare the family text with kAllFamilies.
const QString kByRule = QStringLiteral("By name and content");
const QString kAllFamilies = QStringLiteral("All families");

// The families offered first: the boot loaders users meet most.
constexpr const char* kCommonFamilies[] = {"RP2040", "RP2350_ARM_S", "RP2350_RISCV", "SAMD21",
                                           "SAMD51", "NRF52840",     "STM32F4",      "ESP32S2"};

} // namespace

std::optional<LoadFormat> ContainerOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A shorter file gives fewer bytes, so the size actually read is passed on. A file that can't
    // be opened gives the same answer as one with no known container.
    const QByteArray head = file.read(16);
    return ContainerByContent(reinterpret_cast<const std::uint8_t*>(head.constData()),
                              static_cast<std::size_t>(head.size()));
}

FormatChoice::FormatChoice(QWidget& owner, AppContext& context, const FormatChoiceKeys& keys,
                           bool byRule)
    : context_(context), keys_(keys), byRule_(byRule) {
    lblformat = Named(new QLabel(QStringLiteral("F&ormat"), &owner), "lblformat");
    cmbformat = Named(new QComboBox(&owner), "cmbformat");
    if (byRule) {
        // Must stay the first item: select and restore use index 0 for the rule.
        cmbformat->addItem(kByRule);
    }
    for (const LoadFormat f : kLoadAsFormats) {
        cmbformat->addItem(QString::fromLatin1(LoadFormatName(f)));
    }
    lblfamily = Named(new QLabel(QStringLiteral("UF2 Fa&mily"), &owner), "lblfamily");
    cmbfamily = Named(new QComboBox(&owner), "cmbfamily");
    cmbfamily->setEditable(true);
    // A typed ID stays in the edit field without being added to the list.
    cmbfamily->setInsertPolicy(QComboBox::NoInsert);
    cmbfamily->addItem(kAllFamilies);
    for (const char* name : kCommonFamilies) {
        cmbfamily->addItem(QString::fromLatin1(name));
    }
    for (const std::string& name : Uf2FamilyNames()) {
        // Skips names already added above, ignoring case: "RP2040" is found among the common
        // families and is not listed twice.
        if (cmbfamily->findText(QString::fromStdString(name), Qt::MatchFixedString) < 0) {
            cmbfamily->addItem(QString::fromStdString(name));
        }
    }
    cmbfamily->setToolTip(QStringLiteral("A family of the UF2 list, or its ID in hex"));
    lblalt = Named(new QLabel(QStringLiteral("DFU Al&ternate Setting"), &owner), "lblalt");
    txtalt = Named(new QLineEdit(&owner), "txtalt");
    txtalt->setPlaceholderText(QStringLiteral("all targets"));
    // Up to three digits can be typed, so 256 to 999 get past the validator and are turned down in
    // check. An empty field is allowed and means all targets.
    txtalt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), txtalt));
    lblformat->setBuddy(cmbformat);
    lblfamily->setBuddy(cmbfamily);
    lblalt->setBuddy(txtalt);
    // Connected only now because updateEnabled uses the family and alternate setting controls. The
    // index change made by the first addItem went unheard, hence the direct call below. The lambda
    // holds this, so the object must stay in place as long as owner can send the signal.
    QObject::connect(cmbformat, &QComboBox::currentIndexChanged, &owner,
                     [this] { updateEnabled(); });
    updateEnabled();
}

void FormatChoice::layOut(QGridLayout* grid, int row, int column) const {
    grid->addWidget(lblformat, row, column);
    grid->addWidget(cmbformat, row, column + 1);
    grid->addWidget(lblfamily, row + 1, column);
    grid->addWidget(cmbfamily, row + 1, column + 1);
    grid->addWidget(lblalt, row + 2, column);
    grid->addWidget(txtalt, row + 2, column + 1);
}

void FormatChoice::restore() {
    SettingsStore& settings = context_.settings;
    const QString stored = QString::fromStdString(settings.Read(keys_.format));
    const int index = stored.isEmpty() ? -1 : cmbformat->findText(stored, Qt::MatchFixedString);
    // An empty or unknown stored name selects the first item, which is the rule with byRule_ and
    // the first of kLoadAsFormats without it.
    cmbformat->setCurrentIndex(index >= 0 ? index : 0);
    const QString family = QString::fromStdString(settings.Read(keys_.family));
    // The box is editable, so a stored ID that is not in the list is shown as well.
    cmbfamily->setCurrentText(family.isEmpty() ? kAllFamilies : family);
    txtalt->setText(QString::fromStdString(settings.Read(keys_.alt)));
    // Selecting the index already current sends no signal, so the enabled state is set directly.
    updateEnabled();
}

void FormatChoice::store() const {
    SettingsStore& settings = context_.settings;
    const std::optional<LoadFormat> f = format();
    // The rule and "All families" are stored as empty texts, which restore turns back into those
    // items, so the settings don't depend on the two captions.
    settings.Write(keys_.format, f ? LoadFormatName(*f) : "");
    const QString family = cmbfamily->currentText().trimmed();
    settings.Write(keys_.family, family == kAllFamilies ? "" : family.toStdString());
    settings.Write(keys_.alt, txtalt->text().toStdString());
}

std::optional<LoadFormat> FormatChoice::format() const {
    return ParseLoadFormat(cmbformat->currentText().toStdString());
}

void FormatChoice::select(std::optional<LoadFormat> f) {
    // Without a rule item, an empty format gives -1 and the current choice stays; passing -1 to
    // setCurrentIndex would clear the box.
    const int index =
        f ? cmbformat->findText(QString::fromLatin1(LoadFormatName(*f)), Qt::MatchFixedString)
          : (byRule_ ? 0 : -1);
    if (index >= 0) {
        cmbformat->setCurrentIndex(index);
    }
}

void FormatChoice::selectByContent(const QString& path) {
    if (const std::optional<LoadFormat> f = ContainerOfFile(path)) {
        select(f);
        return;
    }
    // Another file after one whose first bytes picked the format: back to
    // the rule, where there is one. A choice made by hand for a file that
    // shows nothing (TI-TXT, HEX, S, BIN) stays.
    const std::optional<LoadFormat> now = format();
    const bool picked =
        now == LoadFormat::Elf || now == LoadFormat::Uf2 || now == LoadFormat::DfuSe;
    // With the rule on offer, going from an ELF file to a HEX file ends here and selects item 0. A
    // path that names no existing file changes nothing.
    if (byRule_ && picked && QFileInfo(path).isFile()) {
        select(std::nullopt);
    }
}

// An empty result means a message was shown and the caller should stop. A result whose format is
// empty is a valid choice: the rule.
std::optional<LoadChoice> FormatChoice::check() const {
    LoadChoice choice{format(), std::nullopt, std::nullopt};
    if (choice.as == LoadFormat::Uf2) {
        const QString family = cmbfamily->currentText().trimmed();
        // A blank family counts as all families, and choice.family stays empty.
        if (!family.isEmpty() && family != kAllFamilies) {
            choice.family = ParseUf2Family(family.toStdString());
            if (!choice.family) {
                context_.messages.InformWithReason(
                    QStringLiteral("Family Error!"),
                    QStringLiteral("\"%1\" is no UF2 family: a name of the list or an ID of 1 to "
                                   "8 hex digits")
                        .arg(family));
                return std::nullopt;
            }
        }
    }
    if (choice.as == LoadFormat::DfuSe && !txtalt->text().isEmpty()) {
        const int alt = txtalt->text().toInt();
        // 255 passes and 256 is refused; leading zeros don't matter, so "007" gives 7.
        if (alt > 255) {
            context_.messages.InformWithReason(
                QStringLiteral("Alternate Setting Error!"),
                QStringLiteral("%1 is no alternate setting: 0 to 255").arg(txtalt->text()));
            return std::nullopt;
        }
        choice.alt = alt;
    }
    return choice;
}

// Only enables and disables: the texts stay, so switching from UF2 to ELF and back keeps the
// family.
void FormatChoice::updateEnabled() {
    const std::optional<LoadFormat> f = format();
    const bool uf2 = f == LoadFormat::Uf2;
    const bool dfu = f == LoadFormat::DfuSe;
    lblfamily->setEnabled(uf2);
    cmbfamily->setEnabled(uf2);
    lblalt->setEnabled(dfu);
    txtalt->setEnabled(dfu);
}

// The order is fixed whatever the format, since Qt passes over disabled controls when Tab is
// pressed.
std::vector<QWidget*> FormatChoice::tabChain() const {
    return {cmbformat, cmbfamily, txtalt};
}

} // namespace quillon::ui
