/*
 * Runs a modal dialog that computes a checksum or digest over an address range of the image, shows
 * it and, on request, writes its bytes back into the image. The constructor builds the widgets,
 * fills them from the settings and sets what is enabled; from then on the signals connected in
 * buildWidgets drive the work. Calculate checks the fields, computes, shows and perhaps stores,
 * and leaves the dialog open, while Close writes the fields to the settings. The CUSTOM parameters
 * live in custom_, and showingCustom_ tells whether the fields show them now, so the two must
 * change together.
 */
#include "ui/tools/FrmChecksum.h"

#include "base/AddressText.h"
#include "entry/ChecksumKeyFilters.h"
#include "entry/FieldChecks.h"
#include "entry/HexKeyFilter.h"
#include "sums/Checksum.h"
#include "sums/ChecksumStore.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/ChoiceTexts.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// Must name an entry of the algorithm list: fillFromSettings reads the model out of
// FindChecksumAlgorithm's result without testing it, and selects this item when the stored name is
// unknown.
const QString kDefaultAlgorithm = QStringLiteral("CRC-32/ISO-HDLC");
// The byte orders in Combo2, in this order.

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ToStd(const QString& text) {
    return text.toStdString();
}

} // namespace

FrmChecksum::FrmChecksum(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmchecksum"));
    setWindowTitle(QStringLiteral("Checksum"));
    buildWidgets();
    fillFromSettings();
    updateEnabled();
    Text1->setFocus();
}

void FrmChecksum::buildWidgets() {
    Frame1 = Named(new QGroupBox(QStringLiteral("Address Set up")), "Frame1");
    Label1 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label1");
    Text1 = HexField("Text1", &HexKeyFilter8);
    Label2 = Named(new QLabel(QStringLiteral("LastAddress")), "Label2");
    Text2 = HexField("Text2", &HexKeyFilter8);
    AddRows(new QGridLayout(Frame1), {{Label1, Text1}, {Label2, Text2}});

    Frame2 = Named(new QGroupBox(QStringLiteral("Algorithm")), "Frame2");
    Combo1 = Named(new QComboBox, "Combo1");
    // The item's text is its key: updateEnabled and takeAlgorithm hand it back to
    // FindChecksumAlgorithm, so a name has to be shown just as the list holds it.
    for (const auto& list : {ChecksumAlgorithms(), DigestAlgorithms()}) {
        for (const ChecksumAlgorithm& a : list) {
            Combo1->addItem(ToQt(std::string(a.name)));
        }
    }
    Combo1->addItem(ToQt(std::string(kCustomChecksumName)));
    (new QVBoxLayout(Frame2))->addWidget(Combo1);

    Frame3 = Named(new QGroupBox(QStringLiteral("CUSTOM")), "Frame3");
    Label3 = Named(new QLabel(QStringLiteral("Width")), "Label3");
    Text3 = HexField("Text3", &DecimalKeyFilter2);
    Label4 = Named(new QLabel(QStringLiteral("Poly")), "Label4");
    Text4 = HexField("Text4", &HexKeyFilter16);
    Label5 = Named(new QLabel(QStringLiteral("Init")), "Label5");
    Text5 = HexField("Text5", &HexKeyFilter16);
    Check1 = Named(new QCheckBox(QStringLiteral("RefIn")), "Check1");
    Check2 = Named(new QCheckBox(QStringLiteral("RefOut")), "Check2");
    Label6 = Named(new QLabel(QStringLiteral("XorOut")), "Label6");
    Text6 = HexField("Text6", &HexKeyFilter16);
    AddRows(new QGridLayout(Frame3),
            {{Label3, Text3}, {Label4, Text4}, {Label5, Text5}, {Check1, Check2}, {Label6, Text6}});

    // Output only, but reached by Tab and selectable, so that the value can
    // be copied by keyboard too.
    Frame4 = Named(new QGroupBox(QStringLiteral("Result")), "Frame4");
    Text7 = ResultField("Text7");
    Text7->setFocusPolicy(Qt::StrongFocus);
    (new QVBoxLayout(Frame4))->addWidget(Text7);

    Frame5 = Named(new QGroupBox(QStringLiteral("Store")), "Frame5");
    Check3 = Named(new QCheckBox(QStringLiteral("Store into image")), "Check3");
    Label7 = Named(new QLabel(QStringLiteral("Address")), "Label7");
    Text8 = HexField("Text8", &HexKeyFilter8);
    Label8 = Named(new QLabel(QStringLiteral("Byte Order")), "Label8");
    Combo2 = Named(new QComboBox, "Combo2");
    Combo2->addItems(ByteOrderItems());
    {
        auto* layout = new QGridLayout(Frame5);
        layout->addWidget(Check3, 0, 0, 1, 2);
        layout->addWidget(Label7, 1, 0);
        layout->addWidget(Text8, 1, 1);
        layout->addWidget(Label8, 2, 0);
        layout->addWidget(Combo2, 2, 1);
    }

    Command1 = Named(new QPushButton(QStringLiteral("Calculate")), "Command1");
    Command2 = Named(new QPushButton(QStringLiteral("Close")), "Command2");
    auto* buttons = ButtonRow(Command1, Command2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    layout->addWidget(Frame4);
    layout->addWidget(Frame5);
    layout->addLayout(buttons);

    // Set after the layouts, because setTabOrder needs both widgets in the same window and it is
    // the layouts that give them their parents.
    QWidget* order[] = {Text1, Text2, Combo1, Text3, Text4,  Text5,    Check1,  Check2,
                        Text6, Text7, Check3, Text8, Combo2, Command1, Command2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    setDefaultAndCancel(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmChecksum::calculate);
    connect(Command2, &QPushButton::clicked, this, &FrmChecksum::closeAndStore);
    // Connected only after the items are in: adding the first item to an empty box changes its
    // index, and showCustomFields would then run while Text3 to Text6 are still null.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        showCustomFields();
        clearResult();
    });
    connect(Check3, &QCheckBox::toggled, this, &FrmChecksum::updateEnabled);
    // textChanged also fires for texts set by code, so filling or emptying the CUSTOM fields
    // clears the result too. Text8 is left out because the store address does not enter the value.
    for (QLineEdit* field : {Text1, Text2, Text3, Text4, Text5, Text6}) {
        connect(field, &QLineEdit::textChanged, this, &FrmChecksum::clearResult);
    }
    for (QCheckBox* box : {Check1, Check2}) {
        connect(box, &QCheckBox::toggled, this, &FrmChecksum::clearResult);
    }
}

// Every field from its key; an empty or unknown stored value gives the
// default: the image range, CRC-32 (whose parameters also fill the CUSTOM
// fields), little-endian. "Store into image" is unticked at each start of
// the program and remembered while it runs.
void FrmChecksum::fillFromSettings() {
    SettingsStore& settings = context_.settings;
    auto read = [&](SettingKey key) { return ToQt(settings.Read(key)); };
    Text1->setText(StoredOr(settings, keys::ChecksumFirst, context_.mainWindow.bufferFirstText()));
    Text2->setText(StoredOr(settings, keys::ChecksumLast, context_.mainWindow.bufferLastText()));

    const CrcModel crc32 = FindChecksumAlgorithm(ToStd(kDefaultAlgorithm))->crc;
    auto hex = [](std::uint64_t v) { return ToQt(HexDigits(v, 8)); };
    // custom_ is filled before an algorithm is selected, because the index change below runs
    // showCustomFields, which shows what custom_ holds. showingCustom_ is still false here, so
    // that call does not copy the empty fields over it.
    custom_.width = StoredOr(settings, keys::ChecksumWidth, QString::number(crc32.width));
    custom_.poly = StoredOr(settings, keys::ChecksumPoly, hex(crc32.poly));
    custom_.init = StoredOr(settings, keys::ChecksumInit, hex(crc32.init));
    custom_.xorout = StoredOr(settings, keys::ChecksumXorOut, hex(crc32.xorout));
    const QString refin = read(keys::ChecksumRefIn);
    const QString refout = read(keys::ChecksumRefOut);
    // Nothing stored means the default model's flag, which may be a tick; only a text that is
    // there goes through TickOf.
    custom_.refin = refin.isEmpty() ? crc32.refin : TickOf(refin);
    custom_.refout = refout.isEmpty() ? crc32.refout : TickOf(refout);

    // MatchFixedString ignores case. A name that is not in the list gives -1, and the default
    // algorithm is selected instead.
    const int index = Combo1->findText(read(keys::ChecksumName), Qt::MatchFixedString);
    Combo1->setCurrentIndex(index >= 0 ? index : Combo1->findText(kDefaultAlgorithm));
    // Needed besides the signal: selecting the index that is already current, such as item 0 in a
    // fresh box, emits nothing.
    showCustomFields();

    Check3->setChecked(context_.checksumStoreInto);
    Text8->setText(read(keys::ChecksumStoreAddress));
    Combo2->setCurrentIndex(ByteOrderIndex(read(keys::ChecksumEndian)));
}

// Does nothing while another algorithm is chosen, since the fields are empty then and would wipe
// the remembered values. The braces follow the member order of CustomFields, in which xorout comes
// before the two flags, not the order on screen.
void FrmChecksum::keepCustomFields() {
    if (showingCustom_) {
        custom_ = {Text3->text(), Text4->text(),       Text5->text(),
                   Text6->text(), Check1->isChecked(), Check2->isChecked()};
    }
}

// The fields are kept first, while showingCustom_ still speaks of the previous choice. Going from
// CUSTOM to CRC-32/ISO-HDLC, the flag is true, the typed values go to custom_, then the flag falls
// and the fields are emptied. Coming back, the flag is false, nothing is copied, and custom_ is
// shown again.
void FrmChecksum::showCustomFields() {
    keepCustomFields();
    const bool custom = Combo1->currentText() == ToQt(std::string(kCustomChecksumName));
    showingCustom_ = custom;
    Text3->setText(custom ? custom_.width : QString());
    Text4->setText(custom ? custom_.poly : QString());
    Text5->setText(custom ? custom_.init : QString());
    Text6->setText(custom ? custom_.xorout : QString());
    Check1->setChecked(custom && custom_.refin);
    Check2->setChecked(custom && custom_.refout);
    updateEnabled();
}

void FrmChecksum::clearResult() {
    Text7->clear();
}

// The field grows to the value, so that a digest is seen whole.
void FrmChecksum::showResult(const QString& text) {
    Text7->setText(text);
    // setText leaves the cursor at the end, which would scroll a long value to its tail.
    Text7->setCursorPosition(0);
    constexpr int kFrameAndMargins = 16;
    // The width only ever grows: text 500 pixels wide needs 516, so a field of 300 gets that
    // minimum and the dialog is resized, while a later short value changes nothing.
    const int needed = Text7->fontMetrics().horizontalAdvance(text) + kFrameAndMargins;
    if (Text7->width() < needed) {
        Text7->setMinimumWidth(needed);
        adjustSize();
    }
}

// Reads showingCustom_, so showCustomFields calls it only after setting the flag.
void FrmChecksum::updateEnabled() {
    Frame3->setEnabled(showingCustom_);
    const bool store = Check3->isChecked();
    Label7->setEnabled(store);
    Text8->setEnabled(store);
    // A digest is stored in its own byte order.
    const std::optional<ChecksumAlgorithm> chosen =
        FindChecksumAlgorithm(ToStd(Combo1->currentText()));
    // A name that FindChecksumAlgorithm does not find counts as no digest, which leaves the byte
    // order open to choice.
    const bool digest = chosen && IsDigest(*chosen);
    Label8->setEnabled(store && !digest);
    Combo2->setEnabled(store && !digest);
    // The default button says what Enter will do.
    Command1->setText(store ? QStringLiteral("Calculate and Store") : QStringLiteral("Calculate"));
}

void FrmChecksum::open(AppContext& context) {
    FrmChecksum dialog(context, &context.mainWindow);
    RunModal(dialog);
}

// The constructor has already put the remembered range into the fields, so the given one is set
// over it. Leaving with Close then stores this range as the remembered one.
void FrmChecksum::openForRange(AppContext& context, const QString& first, const QString& last) {
    FrmChecksum dialog(context, &context.mainWindow);
    dialog.Text1->setText(first);
    dialog.Text2->setText(last);
    RunModal(dialog);
}

// A listed algorithm is returned by its name alone; only CUSTOM reads the fields. The width is
// parsed first, because ParseCrcValue needs it to judge the other three values.
std::optional<ChecksumAlgorithm> FrmChecksum::takeAlgorithm() {
    const std::string name = ToStd(Combo1->currentText());
    if (name != kCustomChecksumName) {
        return FindChecksumAlgorithm(name);
    }
    UserMessages& messages = context_.messages;
    const std::optional<int> width = ParseCrcWidth(ToStd(Text3->text()));
    if (!width) {
        messages.Inform(QStringLiteral("Width Error!"));
        return std::nullopt;
    }
    CrcModel m;
    m.width = *width;
    // values and targets are paired by index, Text4 with poly, Text5 with init, Text6 with xorout,
    // so both lists must keep the same order. The first value refused ends the loop with its own
    // message.
    const std::pair<QLineEdit*, const char*> values[] = {
        {Text4, "Poly Error!"}, {Text5, "Init Error!"}, {Text6, "XorOut Error!"}};
    std::uint64_t* targets[] = {&m.poly, &m.init, &m.xorout};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::optional<std::uint64_t> v =
            ParseCrcValue(ToStd(values[i].first->text()), m.width);
        if (!v) {
            messages.Inform(QString::fromLatin1(values[i].second));
            return std::nullopt;
        }
        *targets[i] = *v;
    }
    m.refin = Check1->isChecked();
    m.refout = Check2->isChecked();
    return CustomChecksum(m);
}

// The SUM dialog's range checks (its own check function), then the
// algorithm, the length it needs and the store address; only then the work.
void FrmChecksum::calculate() {
    // Whatever is refused below leaves no value from before.
    clearResult();
    UserMessages& messages = context_.messages;
    BufferArea& image = context_.state.Buffer;
    AddressRange range;
    const std::optional<FieldError> failure = CheckRangeFields(image, Text1, Text2, range);
    if (failure) {
        Refuse(messages, *failure);
        return;
    }
    const std::int64_t first = range.first;
    const std::int64_t last = range.last;
    const std::optional<ChecksumAlgorithm> algorithm = takeAlgorithm();
    if (!algorithm) {
        return;
    }
    if (const auto e = CheckChecksumRange(*algorithm, first, last)) {
        messages.InformWithReason(QString::fromLatin1(ChecksumErrorText(*e)),
                                  QString::fromStdString(ChecksumErrorDetail(*e, first, last)));
        return;
    }
    // The store address is checked against the number of bytes this algorithm yields, so the width
    // has to be known before the address is looked at.
    const int width = ChecksumWidth(*algorithm);
    const bool store = Check3->isChecked();
    std::int64_t storeAddress = 0;
    if (store) {
        // The text goes back into the field before the failure is looked at, so that the message
        // stands beside the address as the check left it.
        std::string text = FieldText(Text8);
        const std::optional<StoreError> e =
            CheckStoreAddressField(image, text, width, first, last, storeAddress);
        ShowFieldText(Text8, text);
        if (e) {
            messages.InformWithReason(
                QString::fromLatin1(StoreErrorText(*e)),
                ToQt(StoreErrorReason(*e, image, storeAddress, width, first, last)));
            return;
        }
    }

    {
        // The guard ends with this block, on the early returns too, so the closing message comes
        // up after the buttons are released.
        BusyGuard busy{Command1, Command2};
        // Relies on big-endian being the second of ByteOrderItems; any other index, even -1, gives
        // little-endian.
        const ByteOrder order =
            Combo2->currentIndex() == 1 ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        // Computed before anything is written, so a failure leaves the image as it was.
        const std::optional<ChecksumResult> result =
            ComputeChecksumResult(image, first, last, *algorithm, order);
        if (!result) {
            messages.InformWithReason(QStringLiteral("Checksum Error!"),
                                      QStringLiteral("libcrypto cannot compute %1 here")
                                          .arg(ToQt(std::string(algorithm->name))));
            return;
        }
        showResult(ToQt(result->text));
        if (!store) {
            return;
        }
        // Stores the bytes of the same result that is on show, so value and image cannot differ by
        // a second calculation.
        StoreChecksumBytes(context_.state, storeAddress, result->bytes, *algorithm, order, first,
                           last);
        context_.mainWindow.resetDump();
    }
    messages.Inform(QStringLiteral("Checksum Stored!"));
}

// Edits made while CUSTOM is chosen are still only in the fields, so they are taken into custom_
// before it is written. The texts are stored as typed; they are checked by Calculate, not here.
void FrmChecksum::closeAndStore() {
    keepCustomFields();
    SettingsStore& settings = context_.settings;
    auto write = [&](SettingKey key, const QString& value) { settings.Write(key, ToStd(value)); };
    write(keys::ChecksumFirst, Text1->text());
    write(keys::ChecksumLast, Text2->text());
    // Stored by name, not by index, so the choice survives a change in the order of the list.
    write(keys::ChecksumName, Combo1->currentText());
    write(keys::ChecksumWidth, custom_.width);
    write(keys::ChecksumPoly, custom_.poly);
    write(keys::ChecksumInit, custom_.init);
    write(keys::ChecksumRefIn, TickSetting(custom_.refin));
    write(keys::ChecksumRefOut, TickSetting(custom_.refout));
    write(keys::ChecksumXorOut, custom_.xorout);
    // Kept in the context instead of the settings, which is why it lasts only as long as the
    // program runs.
    context_.checksumStoreInto = Check3->isChecked();
    write(keys::ChecksumStoreAddress, Text8->text());
    write(keys::ChecksumEndian, ByteOrderSetting(Combo2->currentIndex()));
    accept();
}

} // namespace quillon::ui
