/*
 * Asks for two addresses and a data byte and fills that range of the image with it. The
 * constructor loads the fields from the settings, or from the main window's buffer range where
 * nothing is stored. store() then checks, fills, reports, resets the dump, saves the fields and
 * closes, in that order; a failed check leaves the dialog open and the settings untouched.
 * CheckFields() is static and works on the widgets it is handed, so another dialog can use it with
 * its own fields.
 */
#include "ui/FrmStore.h"

#include "image/AddressText.h"
#include "image/HexKeyFilter.h"
#include "sums/FillGaps.h"
#include "ui/BusyGuard.h"
#include "ui/FrmSumTool.h"
#include "ui/HexKeyFilterObject.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

namespace {
constexpr const char* kDefaultData = "00";

// Hands the widget back, so that creating, naming and assigning it fit in one expression.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit* HexField(const char* name, HexKeyFilterObject::Filter filter) {
    auto* field = Named(new QLineEdit, name);
    HexKeyFilterObject::Install(field, filter);
    return field;
}

// Typing keeps the data field to 1 or 2 hex digits; a pasted or stored text
// may be anything, and only a byte value may reach the image.
bool IsDataText(const QString& text) {
    if (text.isEmpty() || text.size() > 2) {
        return false;
    }
    for (const QChar c : text) {
        // The ASCII test must come before the narrowing to char: U+0141 would otherwise be cut to
        // 0x41, the letter A, and pass as a hex digit.
        if (c.unicode() > 0x7F || !IsHexDigit(static_cast<char>(c.unicode()))) {
            return false;
        }
    }
    return true;
}

QString Padded(const QString& text) {
    return QString::fromStdString(PadAddressText(text.toStdString()));
}

// An empty stored text counts as nothing stored, so a field never starts empty because of it
// unless the fallback is empty too.
QString StoredOr(SettingsStore& settings, SettingKey key, const QString& fallback) {
    const QString stored = QString::fromStdString(settings.Read(key));
    return stored.isEmpty() ? fallback : stored;
}
} // namespace

FrmStore::FrmStore(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmstore"));
    setWindowTitle(QStringLiteral("Block Store"));

    Label2 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label2");
    Text1 = HexField("Text1", &HexKeyFilter8);
    Label3 = Named(new QLabel(QStringLiteral("LastAddress")), "Label3");
    Text2 = HexField("Text2", &HexKeyFilter8);
    Label4 = Named(new QLabel(QStringLiteral("Data")), "Label4");
    Text3 = HexField("Text3", &HexKeyFilter2);
    Command2 = Named(new QPushButton(QStringLiteral("Store")), "Command2");
    Command1 = Named(new QPushButton(QStringLiteral("Cancel")), "Command1");

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Text1, 0, 1);
    layout->addWidget(Label3, 1, 0);
    layout->addWidget(Text2, 1, 1);
    layout->addWidget(Label4, 2, 0);
    layout->addWidget(Text3, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    layout->addLayout(buttons, 3, 0, 1, 2);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command2);
    setTabOrder(Command2, Command1);
    setDefaultAndCancel(Command2, Command1);
    connect(Command2, &QPushButton::clicked, this, &FrmStore::store);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    SettingsStore& settings = context_.settings;
    const FrmSumTool& window = context_.mainWindow;
    // A stored address wins over the present image's range and may therefore lie outside it;
    // CheckFields() catches that when Store is pressed.
    Text1->setText(StoredOr(settings, keys::storefaddr, window.bufferFirstText()));
    Text2->setText(StoredOr(settings, keys::storeladdr, window.bufferLastText()));
    Text3->setText(StoredOr(settings, keys::storedata, QLatin1String(kDefaultData)));
    Text1->setFocus();
}

void FrmStore::open(AppContext& context) {
    FrmStore dialog(context, &context.mainWindow);
    RunModal(dialog);
}

bool FrmStore::CheckFields(UserMessages& messages, const BufferArea& image, QLineEdit* first,
                           QLineEdit* last, QLineEdit* data, Fields& out) {
    if (first->text().isEmpty()) {
        messages.Inform(QStringLiteral("First Address Error!"));
        return false;
    }
    if (last->text().isEmpty()) {
        messages.Inform(QStringLiteral("Last Address Error!"));
        return false;
    }
    // A data text that is no byte is refused with the empty field's message,
    // before anything (the address fields included) is changed.
    if (!IsDataText(data->text())) {
        messages.Inform(QStringLiteral("Data Error!"));
        return false;
    }
    // The completed text goes back into the fields before the range check, so it stays there even
    // when the addresses are then refused.
    first->setText(Padded(first->text()));
    last->setText(Padded(last->text()));

    // out is written before the addresses are checked against the image, so a caller may use it
    // only when the result is true.
    out.first = HexToAddress(first->text().toStdString());
    out.last = HexToAddress(last->text().toStdString());
    // IsDataText() has limited the text to one or two hex digits, so the value is 0 to 255: "F"
    // gives 15, "FF" gives 255.
    out.data = static_cast<int>(HexValue(data->text().toStdString()));
    // Both messages lack the exclamation mark. First above last is no error:
    // that range wraps around the end of the image.
    if (!image.Contains(out.first) || !image.Contains(out.last)) {
        messages.Inform(QStringLiteral("Address Error"));
        return false;
    }
    return true;
}

void FrmStore::store() {
    UserMessages& messages = context_.messages;
    Fields f;
    if (!CheckFields(messages, context_.state.Buffer, Text1, Text2, Text3, f)) {
        return;
    }
    {
        // The inner braces end the guard's life right after the fill, before the completion
        // message is shown.
        BusyGuard busy{Command1, Command2};
        // f.first may be above f.last here; the pair is passed on unsorted, because sorting it
        // would fill the middle of the image instead of the part around its end.
        StoreBlock(context_.state, f.first, f.last, f.data);
    }
    messages.Inform(QStringLiteral("Block Store Complete!"));
    context_.mainWindow.resetDump();

    SettingsStore& settings = context_.settings;
    // Reached only after a fill, so a cancelled or refused entry does not replace the stored one.
    // The addresses are saved in their completed form.
    settings.Write(keys::storefaddr, Text1->text().toStdString());
    settings.Write(keys::storeladdr, Text2->text().toStdString());
    settings.Write(keys::storedata, Text3->text().toStdString());
    accept();
}

} // namespace quillon::ui
