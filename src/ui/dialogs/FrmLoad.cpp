/*
 * Lets the user pick an object file, an address window and an optional offset, and loads the file
 * into the shared image. The selector's signals keep the file name field in step with the lists,
 * while load() takes the path from the selector itself. Loader and dialog communicate through the
 * shared state: the path goes in before the call, and Failed() tells the outcome after it. Success
 * stores the choices and closes the dialog; failure leaves it open for another try.
 */
#include "ui/dialogs/FrmLoad.h"

#include "entry/FieldChecks.h"
#include "entry/HexKeyFilter.h"
#include "load/LoadOutcomeText.h"
#include "load/ObjectFileLoader.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/DriveDirFileSelector.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/VolumeSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {
// The window offered when the settings hold none: 00000000 to 0007FFFF covers 0x80000 addresses,
// or 524288.
const QString kDefaultFirst = QStringLiteral("00000000");
const QString kDefaultLast = QStringLiteral("0007FFFF");

std::string ToStd(const QString& text) {
    return text.toStdString();
}

} // namespace

FrmLoad::FrmLoad(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmload"));
    setWindowTitle(QStringLiteral("File Load"));

    selector_ = new DriveDirFileSelector({"Drive1", "Dir1", "File1"}, context_.messages,
                                         CurrentVolumes(), this);
    Drive1 = selector_->driveBox();
    Dir1 = selector_->directoryList();
    File1 = selector_->fileList();
    Label1 = Named(new QLabel(QStringLiteral("File Name")), "Label1");
    Text1 = Named(new QLineEdit, "Text1");
    // Display only: the name arrives through the selector's signals, because a typed name would
    // not change the path that load() uses.
    Text1->setEnabled(false);
    Label4 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label4");
    Text4 = HexField("Text4", &HexKeyFilter8);
    Label3 = Named(new QLabel(QStringLiteral("LastAddress")), "Label3");
    Text3 = HexField("Text3", &HexKeyFilter8);
    Check1 = Named(new QCheckBox(QStringLiteral("OffsetAddress")), "Check1");
    Text2 = HexField("Text2", &OffsetKeyFilter);
    Text2->setText(QStringLiteral("0"));
    // Hidden by hand to match the unchecked box, since toggled is emitted only when the state
    // changes.
    Text2->setVisible(false);
    // Created in the order that would make "Cancel" the default by itself,
    // so that the default below is the one that counts.
    Command2 = Named(new QPushButton(QStringLiteral("Cancel")), "Command2");
    Command1 = Named(new QPushButton(QStringLiteral("Load")), "Command1");

    auto* lists = new QHBoxLayout;
    auto* driveAndDir = new QVBoxLayout;
    driveAndDir->addWidget(Drive1);
    driveAndDir->addWidget(Dir1);
    lists->addLayout(driveAndDir, 1);
    lists->addWidget(File1, 1);
    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, 1, 2);
    fields->addWidget(Label4, 1, 0);
    fields->addWidget(Text4, 1, 1);
    fields->addWidget(Command1, 1, 2);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(Text3, 2, 1);
    fields->addWidget(Command2, 2, 2);
    fields->addWidget(Check1, 3, 0);
    fields->addWidget(Text2, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(fields);

    // These calls must follow the layouts, which bring the widgets into one window as setTabOrder
    // requires. Each call places its second widget right behind its first, so their sequence
    // matters too. The chain starts at Dir1, which also gets the first focus, and puts Drive1
    // last.
    setTabOrder(Dir1, File1);
    setTabOrder(File1, Text1);
    setTabOrder(Text1, Text4);
    setTabOrder(Text4, Text3);
    setTabOrder(Text3, Check1);
    setTabOrder(Check1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Drive1);
    setDefaultAndCancel(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, &FrmLoad::load);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Check1, &QCheckBox::toggled, Text2, &QWidget::setVisible);
    connect(selector_, &DriveDirFileSelector::fileClicked, Text1, &QLineEdit::setText);
    // The list has no picked file any more: a name from another directory
    // must not be loaded from this one.
    connect(selector_, &DriveDirFileSelector::directoryChanged, Text1, &QLineEdit::clear);

    // Comes after the connections, so that a directory change during the restore reaches the same
    // slots as one made by the user.
    restoreFromStore();
    Dir1->setFocus();
}

void FrmLoad::open(AppContext& context) {
    FrmLoad dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmLoad::openFor(AppContext& context, const QString& path) {
    FrmLoad dialog(context, &context.mainWindow);
    // With the file picked, Enter loads it; in the directory list it would
    // open the directory again and lose the pick.
    if (dialog.pickPath(path)) {
        dialog.Command1->setFocus();
    }
    RunModal(dialog);
}

// The directory has to come first, because the file is picked from the list it fills; if it cannot
// be selected, the file is not tried. For /data/rom.hex the two steps get /data and rom.hex. A
// relative path is resolved against the working directory.
bool FrmLoad::pickPath(const QString& path) {
    const QFileInfo file(path);
    return selector_->selectDirectory(file.absolutePath()) && selector_->pickFile(file.fileName());
}

void FrmLoad::restoreFromStore() {
    SettingsStore& settings = context_.settings;
    Text4->setText(StoredOr(settings, keys::LoadFirst, kDefaultFirst));
    Text3->setText(StoredOr(settings, keys::LoadLast, kDefaultLast));
    const QString drive = QString::fromStdString(settings.Read(keys::LoadDrive));
    // Without a stored drive the stored directory is not tried either, and the selector keeps its
    // starting place.
    if (drive.isEmpty()) {
        return;
    }
    // A drive that is not ready or a directory that is gone is skipped
    // without a message; the lists stay where they are.
    selector_->selectDrive(drive, DriveDirFileSelector::Feedback::Silent);
    // Follows the drive selection, which would otherwise move the lists away again. The result is
    // ignored on purpose: a failure here only means a different starting place.
    selector_->selectDirectory(QString::fromStdString(settings.Read(keys::LoadDir)));
}

// Runs one load from field check to outcome. The shared state changes even on refusal, since the
// offset is kept, but the settings change only after a successful load.
void FrmLoad::load() {
    UserMessages& messages = context_.messages;
    SharedState& state = context_.state;
    // The window's first address is in Text4 and its last in Text3, the reverse of what the
    // numbering suggests.
    LoadText texts{FieldText(Text1), {FieldText(Text4), FieldText(Text3)}, std::nullopt};
    // Shown exactly while Check1 is checked.
    if (!Text2->isHidden()) {
        // While the box is unchecked the offset stays nullopt, so a value typed earlier and then
        // hidden is not read.
        texts.offset = FieldText(Text2);
    }
    // Starts from the offset already in the state, because values.offset is written back below
    // even after a failed check; a zero here could wipe the remembered one.
    LoadValues values{0, 0, state.LoadOffset};
    const std::optional<FieldError> failure = CheckLoadFields(state.Buffer, texts, values);
    // Completed addresses stay completed, whatever failed after them.
    ShowFieldText(Text4, texts.window.first);
    ShowFieldText(Text3, texts.window.last);
    state.LoadOffset = values.offset;
    if (failure) {
        Refuse(messages, *failure);
        return;
    }
    const QString fileName = selector_->pickedFile();
    // Must be set before LoadObjectFile, which is given no path of its own. encodeName turns the
    // name into the bytes the file system expects.
    state.LoadFilePath = QFile::encodeName(selector_->pickedFilePath()).toStdString();
    const std::int64_t first = values.windowFirst;
    const std::int64_t last = values.windowLast;

    LoadNotes notes;
    {
        // The block ends the guard before the outcome is reported, so the completion message does
        // not appear while the dialog is still busy.
        BusyGuard busy{Command1, Command2};
        notes = LoadObjectFile(state, messages, first, last, ToStd(Text1->text()));
    }
    MainWindow& window = context_.mainWindow;
    // Called for success and failure alike, and before ErrorFlag is cleared below, since Failed()
    // depends on it.
    window.reportLoad(fileName, notes, state.Failed());
    if (!state.Failed()) {
        window.setCurrentFile(fileName);
        messages.Inform(QString::fromLatin1(kLoadCompleteText));
        SettingsStore& settings = context_.settings;
        // Stored only on success, so the next dialog opens with the last window and directory that
        // worked.
        settings.Write(keys::LoadFirst, ToStd(Text4->text()));
        settings.Write(keys::LoadLast, ToStd(Text3->text()));
        settings.Write(keys::LoadDrive, ToStd(selector_->drive()));
        settings.Write(keys::LoadDir, ToStd(selector_->directory()));
        // This ends the modal run but not the function: the flag and the dump are still reset
        // below.
        accept();
    }
    // The image may have changed either way: a failed load keeps the bytes
    // placed before the failing line.
    state.ErrorFlag = kErrorNone;
    // Makes the main window drop its view of the old bytes, after a failed load as well.
    window.resetDump();
}

} // namespace quillon::ui
