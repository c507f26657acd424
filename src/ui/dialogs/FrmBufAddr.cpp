/*
 * Asks for a first and last address and replaces the shared image with a new one for that range.
 * The work is in confirm(): it checks the two fields, shows their checked texts, has the shared
 * state create the image, and only then updates the main window and the stored settings. A refusal
 * at either stage leaves the dialog open with the old image in place.
 */
#include "ui/dialogs/FrmBufAddr.h"

#include "entry/FieldChecks.h"
#include "entry/FieldErrorDetail.h"
#include "entry/HexKeyFilter.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

// The context is kept by reference and must outlive the dialog.
FrmBufAddr::FrmBufAddr(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmbufaddr"));
    setWindowTitle(QStringLiteral("Set Buffer Address"));

    Label2 = new QLabel(QStringLiteral("FirstAddress"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1 = HexField("Text1", &HexKeyFilter8);
    Label3 = new QLabel(QStringLiteral("LastAddress"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Text2 = HexField("Text2", &HexKeyFilter8);
    Cmdok = new QPushButton(QStringLiteral("OK"));
    Cmdok->setObjectName(QStringLiteral("Cmdok"));
    Command1 = new QPushButton(QStringLiteral("Cancel"));
    Command1->setObjectName(QStringLiteral("Command1"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Text1, 0, 1);
    layout->addWidget(Label3, 1, 0);
    layout->addWidget(Text2, 1, 1);
    auto* buttons = ButtonRow(Cmdok, Command1);
    // The button row spans both columns of the grid.
    layout->addLayout(buttons, 2, 0, 1, 2);

    setDefaultAndCancel(Cmdok, Command1);
    connect(Cmdok, &QPushButton::clicked, this, &FrmBufAddr::confirm);
    // Cancel goes straight to reject(), so nothing that was typed reaches the image or the
    // settings.
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmBufAddr::open(AppContext& context) {
    FrmBufAddr dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmBufAddr::confirm() {
    UserMessages& messages = context_.messages;
    // The texts are handed over as a modifiable copy: the check can rewrite them, while the
    // numbers come back separately in range.
    RangeText texts{FieldText(Text1), FieldText(Text2)};
    AddressRange range;
    const std::optional<FieldError> failure = CheckImageFields(texts, range);
    // Written back before the failure is looked at, so the fields show the checked form even when
    // the range is refused.
    ShowFieldText(Text1, texts.first);
    ShowFieldText(Text2, texts.last);
    if (failure) {
        Refuse(messages, *failure);
        return;
    }
    // Read again after the write-back, so that the window and the settings get the same text the
    // user sees.
    const QString firstText = Text1->text();
    const QString lastText = Text2->text();
    const std::int64_t first = range.first;
    const std::int64_t last = range.last;

    // Declared outside the block because the result is needed after the guard has ended.
    bool created = false;
    {
        BusyGuard busy{Command1, Cmdok};
        created = context_.state.NewImage(first, last);
        if (created) {
            MainWindow& window = context_.mainWindow;
            // ClearBuffer minus its fill: the new image is FF already, and a
            // second pass over up to 2 GiB would only double the wait.
            window.setCurrentFile(QString());
            window.resetDump();
            window.setBufferRange(firstText, lastText);
            window.setDumpAddressText(firstText);

            // The same pair goes under four sets of keys, so the other dialogs start from the new
            // range. After a change to 00000000 and 0000FFFF, for instance, the load dialog finds
            // these as LoadFirst and LoadLast and no longer offers an older window that may lie
            // outside the image.
            SettingsStore& settings = context_.settings;
            const std::string f = firstText.toStdString();
            const std::string l = lastText.toStdString();
            settings.Write(keys::SUMfaddr, f);
            settings.Write(keys::SUMladdr, l);
            settings.Write(keys::storefaddr, f);
            settings.Write(keys::storeladdr, l);
            settings.Write(keys::SaveFirst, f);
            settings.Write(keys::SaveLast, l);
            settings.Write(keys::LoadFirst, f);
            settings.Write(keys::LoadLast, l);
            settings.Write(keys::storedata, "10");
        }
    }
    if (!created) {
        // Pointer and buttons are back before the message; the old image,
        // its range and the settings are untouched. A range larger than any
        // image says so: no memory would have been enough.
        Refuse(messages, FieldError::OutOfMemory,
               FieldErrorDetail(FieldError::OutOfMemory, texts, BufferArea{}));
        // Returning without accept() keeps the dialog open, so a smaller range can be tried at
        // once.
        return;
    }
    accept();
}

} // namespace quillon::ui
