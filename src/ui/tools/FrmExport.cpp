/*
 * Runs a modal dialog that writes a range of the image to one or more files in a chosen format.
 * Text in the controls is the common currency: combo items are the names the core's parse
 * functions read back, and settings are stored as those same texts. exportFiles turns the controls
 * into options, has them planned, asks about files that exist, and then writes by the plan.
 * Settings are stored and the dialog closed only after full success, so every other outcome
 * returns to the filled dialog. updateEnabled only greys controls out, which is why the options
 * are also filtered by format before planning.
 */
#include "ui/tools/FrmExport.h"

#include "base/AddressText.h"
#include "entry/FormatByExtension.h"
#include "entry/HexKeyFilter.h"
#include "export/Exporter.h"
#include "records/Uf2Families.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/LongWork.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// The core's reasons begin in lower case, to follow "FILE: " in the batch
// tool; under a title line they begin a sentence.
QString Capitalised(QString text) {
    // The empty test has to come first, since front() needs a character. A text that begins with a
    // digit or a capital comes back unchanged.
    if (!text.isEmpty() && text.front().isLower()) {
        text.front() = text.front().toUpper();
    }
    return text;
}

const QString kTitle = QStringLiteral("Export");
// The stored form of a tick. Reading compares with kOn alone, so a key that is empty or holds
// anything else gives an unticked box.
const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");
const QString kNone = QStringLiteral("none");

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

QString DefaultChooser(QWidget* parent, const QString& start) {
    // The replace question is the dialog's own, for every file of a set.
    return QFileDialog::getSaveFileName(parent, kTitle, start, QString(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// One chooser for all dialogs, made at the first call. It is returned by reference so that
// setFileChooser can replace it in place.
FrmExport::FileChooser& Chooser() {
    static FrmExport::FileChooser chooser = DefaultChooser;
    return chooser;
}

// Items are the core's own names, so the Parse functions can turn the chosen text back into the
// choice. The array's size is deduced, and a choice added to the core's array appears here by
// itself.
template <typename Choice, std::size_t N>
void AddChoices(QComboBox* combo, const std::array<Choice, N>& choices,
                const char* (*name)(Choice)) {
    for (Choice c : choices) {
        combo->addItem(QString::fromLatin1(name(c)));
    }
}

// The item that stands for no family. It is shown as "none" but stored as an empty text, and
// fillFromSettings turns that back.
const QString kAllFamilies = QStringLiteral("none");

// A field that takes what its pattern allows, and no more.
QLineEdit* PatternField(const char* name, const QString& pattern) {
    // The validator holds back typing, not setText, so a stored value can still bring in other
    // text, and a half-typed or empty field is possible too; hence the checks in containerChoices.
    // The field is the validator's parent and deletes it.
    auto* field = Named(new QLineEdit, name);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}

// 1 to 4 hex digits: the DFU suffix's IDs.
std::optional<std::uint16_t> Hex16(const QLineEdit* field) {
    // The limit of four characters keeps the value within 16 bits, so the cast loses nothing:
    // "DF11" gives 57105. "00483" is refused for its length although its value would fit.
    bool ok = false;
    const unsigned value = field->text().toUInt(&ok, 16);
    if (!ok || field->text().isEmpty() || field->text().size() > 4) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The stored item of combo where it has one, else its first.
void SelectStored(QComboBox* combo, const QString& stored) {
    // Ignores case. An empty or unknown text gives -1 and so the first item, which makes the first
    // item of each box its default.
    const int index = combo->findText(stored, Qt::MatchFixedString);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// An address field that is on: its completed text and value.
bool TakeAddress(QLineEdit* field, std::int64_t& value) {
    // The completed text is shown and then converted, so the value used is the one the user sees.
    // An empty field returns false and leaves value alone; the caller gives the message.
    std::string text = FieldText(field);
    if (text.empty()) {
        return false;
    }
    text = PadAddressText(text);
    ShowFieldText(field, text);
    value = HexToAddress(text);
    return true;
}

} // namespace

// An empty chooser puts the default back, so browse can call whatever is held without testing it.
// The change applies to every dialog, also one that is already open.
void FrmExport::setFileChooser(FileChooser chooser) {
    Chooser() = chooser ? std::move(chooser) : FileChooser(DefaultChooser);
}

FrmExport::FrmExport(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmexport"));
    setWindowTitle(kTitle);
    buildWidgets();
    fillFromSettings();
    // Called by hand because the controls signal only changes: a box that keeps its first item
    // while being filled would leave everything enabled.
    updateEnabled();
    Text1->setFocus();
}

void FrmExport::buildWidgets() {
    Frame1 = Named(new QGroupBox(QStringLiteral("File")), "Frame1");
    Label1 = Named(new QLabel(QStringLiteral("&FileName")), "Label1");
    Text1 = Named(new QLineEdit, "Text1");
    Text1->setMinimumWidth(320);
    Command3 = Named(new QPushButton(QStringLiteral("&Browse…")), "Command3");
    Label13 = Named(new QLabel(QStringLiteral("F&ormat")), "Label13");
    Combo1 = Named(new QComboBox, "Combo1");
    // File Save's formats come first and the further ones after them. Later code goes by the name
    // and not by the position, except that the first item is the default when nothing is stored.
    for (ObjectFormat f : {ObjectFormat::IntelHex, ObjectFormat::SRecord, ObjectFormat::Binary}) {
        Combo1->addItem(QString::fromLatin1(ObjectFormatName(f)));
    }
    AddChoices(Combo1, kExportFormats, &ExportFormatName);
    {
        auto* grid = new QGridLayout(Frame1);
        grid->addWidget(Label1, 0, 0);
        grid->addWidget(Text1, 0, 1);
        grid->addWidget(Command3, 0, 2);
        grid->addWidget(Label13, 1, 0);
        grid->addWidget(Combo1, 1, 1);
    }

    Frame2 = Named(new QGroupBox(QStringLiteral("Range")), "Frame2");
    Label2 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label2");
    Text2 = HexField("Text2", &HexKeyFilter8);
    Label3 = Named(new QLabel(QStringLiteral("LastAddress")), "Label3");
    Text3 = HexField("Text3", &HexKeyFilter8);
    Check1 = Named(new QCheckBox(QStringLiteral("&Written bytes only")), "Check1");
    {
        auto* grid = new QGridLayout(Frame2);
        AddRows(grid, {{Label2, Text2}, {Label3, Text3}});
        grid->addWidget(Check1, 2, 0, 1, 2);
    }

    Frame3 = Named(new QGroupBox(QStringLiteral("Records")), "Frame3");
    Label4 = Named(new QLabel(QStringLiteral("RecordLength")), "Label4");
    Text4 = HexField("Text4", &HexKeyFilter2);
    Label5 = Named(new QLabel(QStringLiteral("HEX &Addressing")), "Label5");
    Combo2 = Named(new QComboBox, "Combo2");
    AddChoices(Combo2, kHexAddressings, &HexAddressingName);
    Label6 = Named(new QLabel(QStringLiteral("S-Record &Type")), "Label6");
    Combo3 = Named(new QComboBox, "Combo3");
    AddChoices(Combo3, kSRecordTypes, &SRecordTypeName);
    Label7 = Named(new QLabel(QStringLiteral("S0 &Header")), "Label7");
    Text5 = Named(new QLineEdit, "Text5");
    Check2 = Named(new QCheckBox(QStringLiteral("S5/S6 &Count Record")), "Check2");
    Check3 = Named(new QCheckBox(QStringLiteral("&Start Address")), "Check3");
    Text6 = HexField("Text6", &HexKeyFilter8);
    Label8 = Named(new QLabel(QStringLiteral("&Line Ends")), "Label8");
    Combo4 = Named(new QComboBox, "Combo4");
    AddChoices(Combo4, kLineEnds, &LineEndName);
    {
        auto* grid = new QGridLayout(Frame3);
        AddRows(grid, {{Label4, Text4}, {Label5, Combo2}, {Label6, Combo3}, {Label7, Text5}});
        grid->addWidget(Check2, 4, 0, 1, 2);
        grid->addWidget(Check3, 5, 0);
        grid->addWidget(Text6, 5, 1);
        grid->addWidget(Label8, 6, 0);
        grid->addWidget(Combo4, 6, 1);
    }

    Frame4 = Named(new QGroupBox(QStringLiteral("Placement")), "Frame4");
    Check4 = Named(new QCheckBox(QStringLiteral("&Relocate To")), "Check4");
    Text7 = HexField("Text7", &HexKeyFilter8);
    Label9 = Named(new QLabel(QStringLiteral("La&nes")), "Label9");
    Combo5 = Named(new QComboBox, "Combo5");
    // Item 0 means no splitting. updateEnabled and exportFiles test for an index above 0, so this
    // item must stay ahead of the lane counts.
    Combo5->addItem(QStringLiteral("1"));
    Label10 = Named(new QLabel(QStringLiteral("Lane &Width")), "Label10");
    Combo6 = Named(new QComboBox, "Combo6");
    Label11 = Named(new QLabel(QStringLiteral("S&wap")), "Label11");
    Combo7 = Named(new QComboBox, "Combo7");
    // Item 0 again means off, and its text is no number, so the index is tested before the text is
    // converted.
    Combo7->addItem(kNone);
    for (int n : kLaneCounts) {
        Combo5->addItem(QString::number(n));
    }
    for (int n : kLaneWidths) {
        Combo6->addItem(QString::number(n));
    }
    for (int n : kSwapWidths) {
        Combo7->addItem(QString::number(n));
    }
    Check5 = Named(new QCheckBox(QStringLiteral("&Verify by reading back")), "Check5");
    {
        auto* grid = new QGridLayout(Frame4);
        AddRows(grid, {{Check4, Text7}, {Label9, Combo5}, {Label10, Combo6}, {Label11, Combo7}});
        grid->addWidget(Check5, 4, 0, 1, 2);
    }
    Frame5 = Named(new QGroupBox(QStringLiteral("UF2, DFU and C")), "Frame5");
    Label14 = Named(new QLabel(QStringLiteral("UF2 Fa&mily")), "Label14");
    Combo8 = Named(new QComboBox, "Combo8");
    // Editable so that an ID outside the list can be typed; NoInsert keeps Enter from adding it to
    // the items.
    Combo8->setEditable(true);
    Combo8->setInsertPolicy(QComboBox::NoInsert);
    Combo8->addItem(kAllFamilies);
    for (const std::string& name : Uf2FamilyNames()) {
        Combo8->addItem(ToQt(name));
    }
    Combo8->setToolTip(QStringLiteral("A family of the UF2 list, or its ID in hex"));
    // Allows an empty field, so that a value can be deleted and typed anew; Hex16 refuses it at
    // the export.
    const QString hex4 = QStringLiteral("[0-9A-Fa-f]{0,4}");
    Label15 = Named(new QLabel(QStringLiteral("DFU V&ID")), "Label15");
    Text8 = PatternField("Text8", hex4);
    Label16 = Named(new QLabel(QStringLiteral("DFU &PID")), "Label16");
    Text9 = PatternField("Text9", hex4);
    Label17 = Named(new QLabel(QStringLiteral("DFU BC&D")), "Label17");
    Text10 = PatternField("Text10", hex4);
    Label18 = Named(new QLabel(QStringLiteral("DFU Alternate Setting")), "Label18");
    // Three digits reach 999, so the upper limit of 255 is checked in containerChoices.
    Text11 = PatternField("Text11", QStringLiteral("[0-9]{0,3}"));
    Label19 = Named(new QLabel(QStringLiteral("DFU Tar&get Name")), "Label19");
    Text12 = Named(new QLineEdit, "Text12");
    Label20 = Named(new QLabel(QStringLiteral("C S&ymbol")), "Label20");
    // The pattern settles only the characters. A C keyword such as "int" fits it, and IsCSymbol
    // catches that later.
    Text13 = PatternField("Text13", QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    Text13->setPlaceholderText(QStringLiteral("from the file's name"));
    {
        auto* grid = new QGridLayout(Frame5);
        AddRows(grid, {{Label14, Combo8},
                       {Label15, Text8},
                       {Label16, Text9},
                       {Label17, Text10},
                       {Label18, Text11},
                       {Label19, Text12},
                       {Label20, Text13}});
    }
    // The & in a label's text works only through a buddy: Alt and the letter move the focus to the
    // field set here.
    Label14->setBuddy(Combo8);
    Label15->setBuddy(Text8);
    Label16->setBuddy(Text9);
    Label17->setBuddy(Text10);
    Label18->setBuddy(Text11);
    Label19->setBuddy(Text12);
    Label20->setBuddy(Text13);
    Label1->setBuddy(Text1);
    Label13->setBuddy(Combo1);
    Label5->setBuddy(Combo2);
    Label6->setBuddy(Combo3);
    Label7->setBuddy(Text5);
    Label8->setBuddy(Combo4);
    Label9->setBuddy(Combo5);
    Label10->setBuddy(Combo6);
    Label11->setBuddy(Combo7);

    Command1 = Named(new QPushButton(QStringLiteral("&Export")), "Command1");
    Command2 = Named(new QPushButton(QStringLiteral("Cancel")), "Command2");
    auto* buttons = ButtonRow(Command1, Command2);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Frame2);
    left->addWidget(Frame4);
    left->addStretch(1);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(Frame3);
    right->addWidget(Frame5);
    right->addStretch(1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Goes down the left column before the right one, so Placement follows Range and Records comes
    // after both. It is set once the layouts have brought all widgets into this window.
    QWidget* order[] = {Text1,  Command3, Combo1, Text2,    Text3,   Check1, Check4, Text7,
                        Combo5, Combo6,   Combo7, Check5,   Text4,   Combo2, Combo3, Text5,
                        Check2, Check3,   Text6,  Combo4,   Combo8,  Text8,  Text9,  Text10,
                        Text11, Text12,   Text13, Command1, Command2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    setDefaultAndCancel(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmExport::exportFiles);
    // Cancel leaves the settings untouched, since only a successful export stores them.
    connect(Command2, &QPushButton::clicked, this, &FrmExport::reject);
    connect(Command3, &QPushButton::clicked, this, &FrmExport::browse);
    // textEdited fires for typing but not for setText, so filling in the stored name does not
    // override the stored format. browse calls formatFromName itself for the same reason.
    connect(Text1, &QLineEdit::textEdited, this, &FrmExport::formatFromName);
    // Only the controls on which others depend are connected: the format, the lane count and the
    // ticks that open an address field.
    for (QComboBox* combo : {Combo1, Combo5}) {
        connect(combo, &QComboBox::currentIndexChanged, this, &FrmExport::updateEnabled);
    }
    for (QCheckBox* box : {Check3, Check4}) {
        connect(box, &QCheckBox::toggled, this, &FrmExport::updateEnabled);
    }
}

// Every choice from its key, or its default; the range is the written span
// (the image's range while nothing is written).
void FrmExport::fillFromSettings() {
    SettingsStore& settings = context_.settings;
    const auto read = [&](SettingKey key) { return ToQt(settings.Read(key)); };
    Text1->setText(read(keys::ExportFile));
    SelectStored(Combo1, read(keys::ExportFormat));
    // The range has no stored keys; it is taken afresh from the image each time the dialog opens.
    if (const auto span = WrittenSpan(context_.state.Written)) {
        Text2->setText(ToQt(AddressToHex(span->first)));
        Text3->setText(ToQt(AddressToHex(span->last)));
    } else {
        Text2->setText(context_.mainWindow.bufferFirstText());
        Text3->setText(context_.mainWindow.bufferLastText());
    }
    Check1->setChecked(read(keys::ExportWrittenOnly) == kOn);
    // The field is hexadecimal, so "10" stands for 16.
    Text4->setText(StoredOr(settings, keys::ExportRecordLength, QStringLiteral("10")));
    SelectStored(Combo2, read(keys::ExportHexAddressing));
    SelectStored(Combo3, read(keys::ExportSRecordType));
    Text5->setText(read(keys::ExportHeader));
    Check2->setChecked(read(keys::ExportCount) == kOn);
    Check3->setChecked(read(keys::ExportStartOn) == kOn);
    Text6->setText(read(keys::ExportStart));
    SelectStored(Combo4, read(keys::ExportLineEnd));
    Check4->setChecked(read(keys::ExportToOn) == kOn);
    Text7->setText(read(keys::ExportTo));
    SelectStored(Combo5, read(keys::ExportLanes));
    SelectStored(Combo6, read(keys::ExportLaneWidth));
    SelectStored(Combo7, read(keys::ExportSwap));
    Check5->setChecked(read(keys::ExportVerify) == kOn);
    const QString family = read(keys::ExportFamily);
    // The text is set instead of an item being selected, because a stored ID need not be in the
    // list; SelectStored would replace it by "none".
    Combo8->setCurrentText(family.isEmpty() ? kAllFamilies : family);
    // These four get defaults because containerChoices refuses them when empty, unlike the target
    // name and the symbol below.
    Text8->setText(StoredOr(settings, keys::ExportVid, QStringLiteral("0483")));
    Text9->setText(StoredOr(settings, keys::ExportPid, QStringLiteral("DF11")));
    Text10->setText(StoredOr(settings, keys::ExportBcd, QStringLiteral("0000")));
    Text11->setText(StoredOr(settings, keys::ExportAlt, QStringLiteral("0")));
    Text12->setText(read(keys::ExportTargetName));
    Text13->setText(read(keys::ExportSymbol));
}

// Called only after a successful export. Disabled controls are written as well, so the choices for
// one format outlast an export in another.
void FrmExport::storeSettings() {
    SettingsStore& settings = context_.settings;
    const auto write = [&](SettingKey key, const QString& value) {
        settings.Write(key, value.toStdString());
    };
    const auto flag = [](const QCheckBox* box) { return box->isChecked() ? kOn : kOff; };
    write(keys::ExportFile, Text1->text());
    write(keys::ExportFormat, Combo1->currentText());
    write(keys::ExportWrittenOnly, flag(Check1));
    write(keys::ExportRecordLength, Text4->text());
    write(keys::ExportHexAddressing, Combo2->currentText());
    write(keys::ExportSRecordType, Combo3->currentText());
    write(keys::ExportHeader, Text5->text());
    write(keys::ExportCount, flag(Check2));
    write(keys::ExportStartOn, flag(Check3));
    write(keys::ExportStart, Text6->text());
    write(keys::ExportLineEnd, Combo4->currentText());
    write(keys::ExportToOn, flag(Check4));
    write(keys::ExportTo, Text7->text());
    write(keys::ExportLanes, Combo5->currentText());
    write(keys::ExportLaneWidth, Combo6->currentText());
    write(keys::ExportSwap, Combo7->currentText());
    write(keys::ExportVerify, flag(Check5));
    // The counterpart of the reading in fillFromSettings: "none" is only a display text and does
    // not reach the settings.
    write(keys::ExportFamily,
          Combo8->currentText() == kAllFamilies ? QString() : Combo8->currentText());
    write(keys::ExportVid, Text8->text());
    write(keys::ExportPid, Text9->text());
    write(keys::ExportBcd, Text10->text());
    write(keys::ExportAlt, Text11->text());
    write(keys::ExportTargetName, Text12->text());
    write(keys::ExportSymbol, Text13->text());
}

// What the chosen format uses is enabled, the rest keeps its value.
void FrmExport::updateEnabled() {
    // A name belongs to one of the two lists. For File Save's formats more is empty, so !more
    // below means one of those; for the others format is empty, and comparing it with a value
    // gives false. With UF2 chosen, hex, srec and text are all false and the whole Records group
    // is off.
    const auto format = ParseObjectFormat(Combo1->currentText().toStdString());
    const auto more = ParseExportFormat(Combo1->currentText().toStdString());
    const bool hex = format == ObjectFormat::IntelHex;
    const bool srec = format == ObjectFormat::SRecord;
    const bool text = hex || srec || more == ExportFormat::TiTxt || more == ExportFormat::CArray;
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Text4),
                       static_cast<QWidget*>(Check3)}) {
        w->setEnabled(hex || srec);
    }
    Label8->setEnabled(text);
    Combo4->setEnabled(text);
    // UF2, DFU and TI-TXT hold only the written bytes; ROM sets and swaps
    // are File Save's formats' only.
    Check1->setEnabled(!more || more == ExportFormat::CArray);
    for (QWidget* w : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Combo5),
                       static_cast<QWidget*>(Label11), static_cast<QWidget*>(Combo7)}) {
        w->setEnabled(!more);
    }
    Check5->setEnabled(more != ExportFormat::CArray);
    Label14->setEnabled(more == ExportFormat::Uf2);
    Combo8->setEnabled(more == ExportFormat::Uf2);
    for (QWidget* w : {static_cast<QWidget*>(Label15), static_cast<QWidget*>(Text8),
                       static_cast<QWidget*>(Label16), static_cast<QWidget*>(Text9),
                       static_cast<QWidget*>(Label17), static_cast<QWidget*>(Text10),
                       static_cast<QWidget*>(Label18), static_cast<QWidget*>(Text11),
                       static_cast<QWidget*>(Label19), static_cast<QWidget*>(Text12)}) {
        w->setEnabled(more == ExportFormat::DfuSe);
    }
    Label20->setEnabled(more == ExportFormat::CArray);
    Text13->setEnabled(more == ExportFormat::CArray);
    Label5->setEnabled(hex);
    Combo2->setEnabled(hex);
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Combo3),
                       static_cast<QWidget*>(Label7), static_cast<QWidget*>(Text5),
                       static_cast<QWidget*>(Check2)}) {
        w->setEnabled(srec);
    }
    // Depends on both the format and the tick, so a ticked box under a format without that field
    // does not open the address.
    Text6->setEnabled((hex || srec) && Check3->isChecked());
    // Relocation is open to every format, so only its own tick counts.
    Text7->setEnabled(Check4->isChecked());
    // A lane width has a meaning only with more than one lane, that is, beyond item 0.
    const bool lanes = !more && Combo5->currentIndex() > 0;
    Label10->setEnabled(lanes);
    Combo6->setEnabled(lanes);
}

// A name whose extension says its format picks that format; it can still be
// changed afterwards.
void FrmExport::formatFromName() {
    const std::string name = Text1->text().toStdString();
    // The further formats are tried first, and an extension neither list knows leaves the choice
    // alone. Since this runs at each edit, changing the name after choosing a format by hand can
    // pick the format again.
    if (const auto more = ExportFormatByExtension(name)) {
        SelectStored(Combo1, QString::fromLatin1(ExportFormatName(*more)));
    } else if (const auto format = FormatByExtension(name)) {
        SelectStored(Combo1, QString::fromLatin1(ObjectFormatName(*format)));
    }
}

void FrmExport::browse() {
    const QString chosen = Chooser()(this, Text1->text());
    // An empty answer means the chooser was dismissed, and the name in the field stays.
    if (!chosen.isEmpty()) {
        Text1->setText(chosen);
        formatFromName();
    }
}

void FrmExport::open(AppContext& context) {
    FrmExport dialog(context, &context.mainWindow);
    RunModal(dialog);
}

// The constructor has put the written span into the fields, so the given range is set after it. It
// holds for this dialog only, as the range is not stored.
void FrmExport::openForRange(AppContext& context, QWidget* parent, std::int64_t first,
                             std::int64_t last) {
    FrmExport dialog(context, parent);
    dialog.Text2->setText(ToQt(AddressToHex(first)));
    dialog.Text3->setText(ToQt(AddressToHex(last)));
    RunModal(dialog);
}

// The choices of the formats beyond File Save's; false after the message.
bool FrmExport::containerChoices(ExportOptions& o) const {
    UserMessages& messages = context_.messages;
    // Filled only for the further formats. When it is empty, File Save's format in o.format
    // applies and the options stay as exportFiles set them.
    o.writeAs = ParseExportFormat(Combo1->currentText().toStdString());
    if (!o.writeAs) {
        return true;
    }
    // What a format does not use is not used, whatever its control holds.
    if (*o.writeAs != ExportFormat::CArray) {
        o.writtenOnly = false;
    }
    // One lane, one byte and a swap of 1 are the values exportFiles uses for "off", so what the
    // greyed boxes still hold has no effect.
    o.lanes = 1;
    o.laneWidth = 1;
    o.swap = 1;
    o.verify = o.verify && *o.writeAs != ExportFormat::CArray;
    switch (*o.writeAs) {
    case ExportFormat::Uf2: {
        const QString family = Combo8->currentText().trimmed();
        // Both an empty text and "none" leave o.family unset; only a text that names something is
        // parsed and can be refused.
        if (!family.isEmpty() && family != kAllFamilies) {
            o.family = ParseUf2Family(family.toStdString());
            if (!o.family) {
                messages.InformWithReason(QStringLiteral("Family Error!"),
                                          QStringLiteral("\"%1\" is no UF2 family: a name of "
                                                         "the list or an ID of 1 to 8 hex digits")
                                              .arg(family));
                return false;
            }
        }
        return true;
    }
    case ExportFormat::DfuSe: {
        const std::optional<std::uint16_t> vid = Hex16(Text8);
        const std::optional<std::uint16_t> pid = Hex16(Text9);
        const std::optional<std::uint16_t> bcd = Hex16(Text10);
        // The three IDs are read before this test and share one message, so it names all of them.
        if (!vid || !pid || !bcd) {
            messages.InformWithReason(QStringLiteral("DFU Suffix Error!"),
                                      QStringLiteral("VID, PID and BCD are 1 to 4 hex digits"));
            return false;
        }
        const int alt = Text11->text().toInt();
        // toInt gives 0 for an empty text, which would pass as a valid setting, so emptiness is
        // tested on the text itself. 255 is accepted, 256 refused.
        if (Text11->text().isEmpty() || alt > 255) {
            messages.InformWithReason(QStringLiteral("Alternate Setting Error!"),
                                      QStringLiteral("An alternate setting is 0 to 255"));
            return false;
        }
        o.dfuVendor = *vid;
        o.dfuProduct = *pid;
        o.dfuDevice = *bcd;
        o.dfuAlt = alt;
        // An empty name leaves the option at its own default.
        if (!Text12->text().isEmpty()) {
            o.dfuTargetName = Text12->text().toStdString();
        }
        return true;
    }
    case ExportFormat::CArray:
        o.symbol = Text13->text().toStdString();
        // An empty symbol is passed on as it is; the field's placeholder says where the name comes
        // from then.
        if (!o.symbol.empty() && !IsCSymbol(o.symbol)) {
            messages.InformWithReason(
                QStringLiteral("Symbol Error!"),
                QStringLiteral("\"%1\" is not a C identifier (or is a C keyword)")
                    .arg(Text13->text()));
            return false;
        }
        return true;
    case ExportFormat::TiTxt:
        return true;
    }
    return true;
}

// The checks of the fields, the core's of the choices, the question for the
// files that exist; then the work and what it wrote.
void FrmExport::exportFiles() {
    // Each check ends the export at its first failure with a message and leaves the dialog open,
    // so the user can mend that field and try again.
    UserMessages& messages = context_.messages;
    const QString path = Text1->text().trimmed();
    if (const auto failure = CheckFileName(path.toStdString())) {
        Refuse(messages, *failure);
        return;
    }
    AddressRange range;
    if (const auto failure = CheckRangeFields(context_.state.Buffer, Text2, Text3, range)) {
        Refuse(messages, *failure);
        return;
    }
    ExportOptions o;
    // For one of the further formats this parses to nothing and the default stays; o.writeAs, set
    // in containerChoices, then names the format.
    o.format = ParseObjectFormat(Combo1->currentText().toStdString()).value_or(o.format);
    o.first = range.first;
    o.last = range.last;
    o.writtenOnly = Check1->isChecked();
    const bool records = o.format != ObjectFormat::Binary;
    // Read as hexadecimal: "10" gives 16 and "FF" gives 255.
    o.recordLength = static_cast<std::int64_t>(HexValue(FieldText(Text4)));
    o.hexAddressing =
        ParseHexAddressing(Combo2->currentText().toStdString()).value_or(o.hexAddressing);
    o.sRecordType = ParseSRecordType(Combo3->currentText().toStdString()).value_or(o.sRecordType);
    // The header is set only if there is text, so an empty field leaves the option at its default.
    if (o.format == ObjectFormat::SRecord && !Text5->text().isEmpty()) {
        o.header = Text5->text().toStdString();
    }
    o.count = o.format == ObjectFormat::SRecord && Check2->isChecked();
    if (records && Check3->isChecked()) {
        std::int64_t start = 0;
        if (!TakeAddress(Text6, start)) {
            messages.Inform(QStringLiteral("Start Address Error!"));
            return;
        }
        o.start = start;
    }
    o.lineEnd = ParseLineEnd(Combo4->currentText().toStdString()).value_or(o.lineEnd);
    if (Check4->isChecked()) {
        std::int64_t to = 0;
        if (!TakeAddress(Text7, to)) {
            messages.Inform(QStringLiteral("Relocate Address Error!"));
            return;
        }
        o.to = to;
    }
    // Item 0 gives 1 here. For the swap below, the index also keeps the text "none" from being
    // converted, which would give 0.
    o.lanes = Combo5->currentIndex() > 0 ? Combo5->currentText().toInt() : 1;
    o.laneWidth = o.lanes > 1 ? Combo6->currentText().toInt() : 1;
    o.swap = Combo7->currentIndex() > 0 ? Combo7->currentText().toInt() : 1;
    o.verify = Check5->isChecked();
    // Has to follow the assignments above, because for the further formats it resets the lanes,
    // the swap and, where needed, the verify and written-only choices they have just set.
    if (!containerChoices(o)) {
        return;
    }

    // The plan lists every file of the set ahead of the writing, so the question below can name
    // all those that exist. The path is made absolute, so the messages show where the files go.
    const ExportPlan plan =
        PlanExport(context_.state, o, QFileInfo(path).absoluteFilePath().toStdString());
    if (!plan.error.empty()) {
        messages.Inform(QStringLiteral("Export Error!\n\n") + Capitalised(ToQt(plan.error)));
        return;
    }
    QStringList existing;
    for (const PlannedFile& f : plan.files) {
        if (QFileInfo::exists(ToQt(f.path))) {
            existing << ToQt(f.path);
        }
    }
    if (!existing.isEmpty()) {
        const QString question = existing.size() == 1
                                     ? existing.front() + QStringLiteral(" exists. Replace it?")
                                     : QStringLiteral("These files exist:\n") +
                                           existing.join(QLatin1Char('\n')) +
                                           QStringLiteral("\nReplace them?");
        // Any answer but Yes ends here, before anything is written.
        if (messages.Ask(question, kTitle, QuestionIcon::Exclamation) != Answer::Yes) {
            return;
        }
    }

    ExportResult result;
    {
        // The guard covers the writing alone and is gone before the results are shown. The writing
        // goes by the plan, not by the fields.
        BusyGuard busy{Command1, Command2, Command3};
        RunLongWork(this, QStringLiteral("Exporting..."), messages,
                    [&](WorkProgress& progress, MessageSink& sink) {
                        result = WriteExport(context_.state, plan, sink, &progress);
                    });
    }
    // Only a failure without any finished file and without a text ends here. If some files were
    // finished, the code goes on to list them under "Export Failed!".
    if (result.files.empty() && result.failed && result.error.empty()) {
        return; // the write failure has been shown
    }
    QStringList lines;
    if (result.cancelled) {
        // The files done before Cancel stay; the one being written does not.
        for (const ExportedFile& f : result.files) {
            lines << ToQt(f.path) + QStringLiteral(": written");
        }
        // The finished files are the first ones of the plan, so their number is the index of the
        // file being written at Cancel: with two of four done it is plan.files[2]. This relies on
        // a cancelled export having at least one file left.
        const QString left = ToQt(plan.files[result.files.size()].path);
        lines << left + (existing.contains(left) ? QStringLiteral(": kept as it was")
                                                 : QStringLiteral(": not written"));
        messages.Inform(QStringLiteral("Export Cancelled!\n\n") + lines.join(QLatin1Char('\n')));
        return;
    }
    for (std::size_t i = 0; i < result.files.size(); ++i) {
        const ExportedFile& f = result.files[i];
        lines << ToQt(f.path) + QLatin1Char(' ') + ToQt(AddressToHex(f.first)) + QLatin1Char('-') +
                     ToQt(AddressToHex(f.last));
        // verified may be shorter than files, and is empty when nothing was read back, so its own
        // size is the limit.
        if (i < result.verified.size()) {
            lines << ToQt(result.verified[i]);
        }
    }
    for (const std::string& w : plan.warnings) {
        lines << QStringLiteral("Warning: ") + ToQt(w);
    }
    // Comes last, after the files that were finished, so that the reader sees what exists before
    // what went wrong.
    if (!result.error.empty()) {
        lines << ToQt(result.error);
    }
    const QString heading =
        result.failed ? QStringLiteral("Export Failed!") : QStringLiteral("Export Complete!");
    messages.Inform(heading + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    // A failed export keeps the dialog open, stores no settings and does not report the range as
    // saved.
    if (result.failed) {
        return;
    }
    // Takes the range from the plan, the one WriteExport worked by, and not from the fields.
    context_.editMarks.Saved(plan.options.first, plan.options.last);
    storeSettings();
    accept();
}

} // namespace quillon::ui
