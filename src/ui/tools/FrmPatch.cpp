/*
 * Lets the user write bytes, a number or a text at an address, or fill a range with a pattern, and
 * stays open between patches. The kind chosen decides which fields are enabled, which are checked
 * and which worker writes to the image. Applying runs in a fixed order: place, value, write, then
 * dump reset, status line and settings, and a refusal at any step ends it with a message. Fields
 * start from the settings and go back to them after a successful patch or on Close.
 */
#include "ui/tools/FrmPatch.h"

#include "base/AddressText.h"
#include "entry/FieldErrorDetail.h"
#include "patch/HexBytes.h"
#include "patch/PatternFill.h"
#include "patch/Puts.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/ChoiceTexts.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/FixedFont.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillon::ui {

namespace {

// The order must match the Kind enum, because kind() casts the index in Combo1 straight to it. The
// texts are also what the settings hold, so a renamed kind is no longer found and falls back to
// the first.
const QStringList kKinds = {QStringLiteral("Bytes"), QStringLiteral("Number"),
                            QStringLiteral("Text"), QStringLiteral("Pattern")};
// Each text is the item shown, the value stored and, through toInt in apply, the byte count
// itself.
const QStringList kWidths = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                             QStringLiteral("8")};
// The byte orders in Combo3, in this order, and their settings.
const QString kAddressError = QStringLiteral("Address Error!");
const QString kDataError = QStringLiteral("Data Error!");

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// A number as every number here: hex digits, with or without 0x.
std::optional<std::uint64_t> NumberOf(const std::string& text, std::string& why) {
    // A view, so dropping the prefix copies nothing and text stays whole for the messages. A lone
    // 0x leaves the view empty and is reported as no number.
    std::string_view digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    if (digits.empty()) {
        why = "no number given";
        return std::nullopt;
    }
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
        why = "'" + text + "' is not a number in hex";
        return std::nullopt;
    }
    // Leading zeros do not count towards the limit of 16 digits, which is what 64 bits hold. For
    // 00001234 lead is 4 and 1234 remains; for 0000 the search finds nothing, and min turns that
    // into the full length, 4.
    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    constexpr std::size_t kMaxDigits = 16;
    if (digits.size() - lead > kMaxDigits) {
        why = "'" + text + "' has more than 16 hex digits";
        return std::nullopt;
    }
    return HexValue(digits.substr(lead));
}

} // namespace

FrmPatch::FrmPatch(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmpatch"));
    setWindowTitle(QStringLiteral("Patch"));
    buildWidgets();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(ButtonRow(Command1, Command2));

    QWidget* order[] = {Text1,  Combo1, Text2, Combo2,   Combo3,
                        Check1, Text3,  Text4, Command1, Command2};
    // The array order is the tab order, each step linking a field to the one before. It has to
    // follow the layouts: widgets made without a parent join this window only there, and Qt links
    // tab stops only within one window.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    setDefaultAndCancel(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmPatch::apply);
    connect(Command2, &QPushButton::clicked, this, &FrmPatch::closeAndStore);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmPatch::updateEnabled);
    fillFromSettings();
    // setCurrentIndex signals only a change, and Bytes is already current once the items are
    // added. With Bytes stored, nothing but this call would disable the fields of the other kinds.
    updateEnabled();
    (kind() == Kind::Pattern ? Text3 : Text1)->setFocus();
}

// Has to run first in the constructor, since the widget pointers are null until then and the
// layout, tab order and connections use them.
void FrmPatch::buildWidgets() {
    Frame1 = Named(new QGroupBox(QStringLiteral("Patch")), "Frame1");
    Label1 = Named(new QLabel(QStringLiteral("Address")), "Label1");
    Text1 = HexField("Text1", &HexKeyFilter8);
    Label2 = Named(new QLabel(QStringLiteral("Kind")), "Label2");
    Combo1 = Named(new QComboBox, "Combo1");
    Combo1->addItems(kKinds);
    Label3 = Named(new QLabel(QStringLiteral("Value")), "Label3");
    Text2 = Named(new QLineEdit, "Text2");
    Text2->setFont(FixedFont());
    Label4 = Named(new QLabel(QStringLiteral("Width")), "Label4");
    Combo2 = Named(new QComboBox, "Combo2");
    Combo2->addItems(kWidths);
    Label5 = Named(new QLabel(QStringLiteral("Byte Order")), "Label5");
    Combo3 = Named(new QComboBox, "Combo3");
    Combo3->addItems(ByteOrderItems());
    Check1 = Named(new QCheckBox(QStringLiteral("Add NUL")), "Check1");
    Label6 = Named(new QLabel(QStringLiteral("First")), "Label6");
    Text3 = HexField("Text3", &HexKeyFilter8);
    Label7 = Named(new QLabel(QStringLiteral("Last")), "Label7");
    Text4 = HexField("Text4", &HexKeyFilter8);
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{Label1, Text1},
                                {Label2, Combo1},
                                {Label3, Text2},
                                {Label4, Combo2},
                                {Label5, Combo3},
                                {Label6, Text3},
                                {Label7, Text4}}) {
        label->setBuddy(field);
    }
    auto* grid = new QGridLayout(Frame1);
    AddRows(
        grid,
        {{Label1, Text1}, {Label2, Combo1}, {Label3, Text2}, {Label4, Combo2}, {Label5, Combo3}});
    grid->addWidget(Check1, grid->rowCount(), 1);
    // Read after Check1 has taken its row, so that First and Last get new rows below it. Read
    // earlier, it would put First on the same row as Check1.
    const int row = grid->rowCount();
    grid->addWidget(Label6, row, 0);
    grid->addWidget(Text3, row, 1);
    grid->addWidget(Label7, row + 1, 0);
    grid->addWidget(Text4, row + 1, 1);
    // Room for 32 digits, which is 16 bytes written as pairs without spaces.
    Text2->setMinimumWidth(Text2->fontMetrics().horizontalAdvance(QString(32, QLatin1Char('0'))));

    Command1 = Named(new QPushButton(QStringLiteral("Apply")), "Command1");
    Command2 = Named(new QPushButton(QStringLiteral("Close")), "Command2");
}

// Each field from its key; an unknown or empty stored value gives the
// default: the image's first address, Bytes, width 4, little-endian, the
// image range for a pattern.
void FrmPatch::fillFromSettings() {
    SettingsStore& settings = context_.settings;
    auto read = [&](SettingKey key) { return ToQt(settings.Read(key)); };
    MainWindow& main = context_.mainWindow;
    Text1->setText(StoredOr(settings, keys::PatchAddress, main.bufferFirstText()));
    // MatchFixedString ignores case. A text not found gives -1, which max turns into 0, the index
    // of Bytes.
    const int kindIndex = Combo1->findText(read(keys::PatchKind), Qt::MatchFixedString);
    Combo1->setCurrentIndex(std::max(kindIndex, 0));
    Text2->setText(read(keys::PatchValue));
    const int width = Combo2->findText(read(keys::PatchWidth));
    // The default is looked up by its text, so it stays 4 even if the list of widths changes.
    Combo2->setCurrentIndex(width >= 0 ? width : Combo2->findText(QStringLiteral("4")));
    Combo3->setCurrentIndex(ByteOrderIndex(read(keys::PatchEndian)));
    Check1->setChecked(TickOf(read(keys::PatchNul)));
    Text3->setText(StoredOr(settings, keys::PatchFirst, main.bufferFirstText()));
    Text4->setText(StoredOr(settings, keys::PatchLast, main.bufferLastText()));
}

// Writes the fields as they stand, disabled ones included and without a check. Close can therefore
// store text that apply would refuse, and the next opening shows it again.
void FrmPatch::storeSettings() {
    SettingsStore& settings = context_.settings;
    auto write = [&](SettingKey key, const QString& value) {
        settings.Write(key, value.toStdString());
    };
    write(keys::PatchAddress, Text1->text());
    write(keys::PatchKind, Combo1->currentText());
    write(keys::PatchValue, Text2->text());
    write(keys::PatchWidth, Combo2->currentText());
    write(keys::PatchEndian, ByteOrderSetting(Combo3->currentIndex()));
    write(keys::PatchNul, TickSetting(Check1->isChecked()));
    write(keys::PatchFirst, Text3->text());
    write(keys::PatchLast, Text4->text());
}

// A box with no current item has index -1; max makes that Bytes, so the cast does not leave the
// enum.
FrmPatch::Kind FrmPatch::kind() const {
    return static_cast<Kind>(std::max(Combo1->currentIndex(), 0));
}

// Only what the chosen kind takes is enabled.
void FrmPatch::updateEnabled() {
    const Kind k = kind();
    const bool pattern = k == Kind::Pattern;
    const bool number = k == Kind::Number;
    // The casts give the braced list one element type; a mix of pointer types would not compile.
    // Disabled fields keep their text, and Text2 is left out because every kind reads it.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1)}) {
        w->setEnabled(!pattern);
    }
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Combo2),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(Combo3)}) {
        w->setEnabled(number);
    }
    Check1->setEnabled(k == Kind::Text);
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Text3),
                       static_cast<QWidget*>(Label7), static_cast<QWidget*>(Text4)}) {
        w->setEnabled(pattern);
    }
}

void FrmPatch::open(AppContext& context, QWidget* parent) {
    FrmPatch dialog(context, parent);
    RunModal(dialog);
}

// The constructor has already filled in the stored values, so these lines replace only the
// addresses. Kind, value, width and byte order stay as remembered.
void FrmPatch::openForSelection(AppContext& context, QWidget* parent, std::int64_t first,
                                std::int64_t last) {
    FrmPatch dialog(context, parent);
    dialog.Text1->setText(ToQt(AddressToHex(first)));
    dialog.Text3->setText(ToQt(AddressToHex(first)));
    dialog.Text4->setText(ToQt(AddressToHex(last)));
    RunModal(dialog);
}

// Writes to address only on success. The completed text then goes back into the field, so that the
// user sees the address the patch uses.
bool FrmPatch::takeAddress(std::int64_t& address) {
    constexpr std::size_t kAddressDigits = 8;
    const std::string text = FieldText(Text1);
    UserMessages& messages = context_.messages;
    if (text.empty()) {
        messages.InformWithReason(kAddressError, QStringLiteral("no address given"));
        return false;
    }
    if (text.size() > kAddressDigits || !std::all_of(text.begin(), text.end(), IsHexDigit)) {
        messages.InformWithReason(kAddressError,
                                  QStringLiteral("an address has 1 to 8 hex digits"));
        return false;
    }
    const std::string padded = PadAddressText(text);
    ShowFieldText(Text1, padded);
    address = HexToAddress(padded);
    return true;
}

void FrmPatch::report(std::int64_t first, std::int64_t last, std::uint64_t overlapsBefore) {
    // Both ends belong to the range: 100 to 10F in hex is 16 bytes.
    const std::int64_t n = last - first + 1;
    QString text = QStringLiteral("Patched %1-%2 (%3 %4)")
                       .arg(ToQt(AddressToHex(first)), ToQt(AddressToHex(last)))
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
    // OverlapCount is a running total, so the patch's own share is the difference: 3 before and 5
    // now give 2 overlaps.
    const std::uint64_t overlaps = context_.state.Written.OverlapCount() - overlapsBefore;
    if (overlaps > 0) {
        text += QStringLiteral("; %1 %2").arg(overlaps).arg(
            overlaps == 1 ? QStringLiteral("overlap") : QStringLiteral("overlaps"));
    }
    context_.mainWindow.postStatus(text);
}

// The fields the kind takes, in their order, then the worker, which checks
// the place against the image and writes nothing when it refuses.
void FrmPatch::apply() {
    UserMessages& messages = context_.messages;
    SharedState& state = context_.state;
    const Kind k = kind();
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (k == Kind::Pattern) {
        AddressRange range;
        // The texts go back into the fields before the result is looked at, so that an error
        // message speaks of what the fields show.
        RangeText texts{FieldText(Text3), FieldText(Text4)};
        const std::optional<FieldError> failure = CheckSumFields(state.Buffer, texts, range);
        ShowFieldText(Text3, texts.first);
        ShowFieldText(Text4, texts.last);
        if (failure) {
            const std::string detail = FieldErrorDetail(*failure, texts, state.Buffer);
            messages.InformWithReason(QString::fromUtf8(FieldErrorText(*failure)), ToQt(detail));
            return;
        }
        first = range.first;
        last = range.last;
    } else if (!takeAddress(first)) {
        return;
    }

    // toStdString gives UTF-8, so a character outside ASCII becomes several bytes in a text patch,
    // and size() below counts bytes, not characters.
    const std::string value = Text2->text().toStdString();
    std::vector<std::uint8_t> bytes;
    std::uint64_t number = 0;
    const int width = Combo2->currentText().toInt();
    if (k == Kind::Bytes || k == Kind::Pattern) {
        ParsedHexBytes parsed = ParseHexBytes(value);
        if (parsed.error) {
            messages.InformWithReason(kDataError, ToQt(HexBytesErrorText(parsed)));
            return;
        }
        bytes = std::move(parsed.bytes);
    } else if (k == Kind::Number) {
        std::string why;
        const std::optional<std::uint64_t> parsed = NumberOf(value, why);
        // Two refusals share one message: why is filled when the text does not parse, tooLarge
        // when the number parses but CheckNumber refuses it for the width.
        std::optional<PatchRefusal> tooLarge;
        if (parsed) {
            tooLarge = CheckNumber(*parsed, width);
        }
        if (!parsed || tooLarge) {
            messages.InformWithReason(kDataError, ToQt(parsed ? tooLarge->reason : why));
            return;
        }
        number = *parsed;
    } else if (value.empty() && !Check1->isChecked()) {
        // With Add NUL ticked an empty text gets past this test: the NUL alone is one byte, and
        // last comes out equal to first below.
        messages.InformWithReason(
            kDataError, QStringLiteral("an empty text writes nothing: tick Add NUL for a 00 byte"));
        return;
    }

    // Taken before the write, because report subtracts it from the count afterwards.
    const std::uint64_t overlapsBefore = state.Written.OverlapCount();
    std::optional<PatchRefusal> refusal;
    {
        BusyGuard busy{Command1, Command2};
        switch (k) {
        case Kind::Bytes:
            refusal = PutBytes(state, first, bytes);
            // Each case but Pattern works out last itself, even when the worker refuses; report
            // reads it only after the refusal has been ruled out.
            last = first + static_cast<std::int64_t>(bytes.size()) - 1;
            break;
        case Kind::Number:
            // Index 1 of Combo3 means big-endian and any other index little-endian, so this
            // depends on the order of ByteOrderItems.
            refusal = PutNumber(state, first, number, width,
                                Combo3->currentIndex() == 1 ? ByteOrder::BigEndian
                                                            : ByteOrder::LittleEndian);
            last = first + width - 1;
            break;
        case Kind::Text:
            refusal = PutString(state, first, value, Check1->isChecked());
            // HELLO at hex 100 has 5 bytes and ends at 104; with the NUL it ends at 105.
            last = first + static_cast<std::int64_t>(value.size()) - (Check1->isChecked() ? 0 : 1);
            break;
        case Kind::Pattern:
            refusal = FillPattern(state, first, last, bytes);
            break;
        }
    }
    if (refusal) {
        messages.InformWithReason(QString::fromUtf8(PatchErrorText(refusal->error)),
                                  ToQt(refusal->reason));
        return;
    }
    context_.mainWindow.resetDump();
    report(first, last, overlapsBefore);
    // Reached only after a write that was not refused, so a refused patch leaves the settings
    // alone until Close.
    storeSettings();
}

void FrmPatch::closeAndStore() {
    storeSettings();
    accept();
}

} // namespace quillon::ui
