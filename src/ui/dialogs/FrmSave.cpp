#include "ui/dialogs/FrmSave.h"

#include "entry/HexKeyFilter.h"
#include "ui/dialogs/SaveChoices.h"
#include "ui/dialogs/SaveOrchestration.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/DriveDirFileSelector.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/VolumeSource.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

// The choices a first use opens with.
constexpr FileType kDefaultFileType = FileType::ObjectOnly;
constexpr ObjectFormat kDefaultFormat = ObjectFormat::Binary;
constexpr SumMethod kDefaultMethod = SumMethod::Sum8_8;

QLabel* LabelFor(const char* name, const QString& caption, QWidget* field) {
    auto* label = Named(new QLabel(caption), name);
    label->setBuddy(field);
    return label;
}

// A combo box that offers its items but also takes typed text, so that a
// stored or typed value is shown as it is and the save's checks decide.
// The completer matches case-sensitively: with a case-insensitive one the
// box would turn a typed "bin" into the item "BIN" when editing ends.
QComboBox* ChoiceBox(const char* name, const QStringList& items) {
    auto* box = Named(new QComboBox, name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return box;
}

// Shows text exactly; an item of the same text (in any case) becomes the
// current one, so that the list opens on it.
void ShowChoice(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
    box->setEditText(text);
}

QString Stored(SettingsStore& settings, SettingKey key) {
    return QString::fromStdString(settings.Read(key));
}

} // namespace

FrmSave::FrmSave(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmsave"));
    setWindowTitle(QStringLiteral("File Save"));
    buildWidgets();
    connectEvents();
    fillFromSettings();
}

void FrmSave::open(AppContext& context) {
    FrmSave dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmSave::buildWidgets() {
    Frame1 = Named(new QGroupBox(QStringLiteral("File Name")), "Frame1");
    selector_ = new DriveDirFileSelector({"Drive2", "Dir2", "File2"}, context_.messages,
                                         CurrentVolumes(), Frame1);
    Drive2 = selector_->driveBox();
    Dir2 = selector_->directoryList();
    File2 = selector_->fileList();
    Text5 = Named(new QLineEdit, "Text5");
    Label5 = LabelFor("Label5", QStringLiteral("FileName"), Text5);
    Combo1 = ChoiceBox("Combo1", ChoiceItems(kFileTypes, &FileTypeName));
    Label1 = LabelFor("Label1", QStringLiteral("FileType"), Combo1);
    {
        auto* layout = new QGridLayout(Frame1);
        layout->addWidget(Drive2, 0, 0, 1, 2);
        layout->addWidget(Dir2, 1, 0, 1, 2);
        layout->addWidget(File2, 0, 2, 2, 1);
        layout->addWidget(Label5, 2, 0);
        layout->addWidget(Text5, 2, 1, 1, 2);
        layout->addWidget(Label1, 3, 0);
        layout->addWidget(Combo1, 3, 1, 1, 2);
        layout->setRowStretch(1, 1);
    }

    Frame2 = Named(new QGroupBox(QStringLiteral("File Format")), "Frame2");
    Combo2 = ChoiceBox("Combo2", ChoiceItems(kObjectFormats, &ObjectFormatName));
    Label2 = LabelFor("Label2", QStringLiteral("Object FileFormat"), Combo2);
    Text7 = HexField("Text7", &HexKeyFilter8);
    Label7 = LabelFor("Label7", QStringLiteral("FirstAddress"), Text7);
    Text6 = HexField("Text6", &HexKeyFilter8);
    Label6 = LabelFor("Label6", QStringLiteral("LastAddress"), Text6);
    Text4 = HexField("Text4", &HexKeyFilter2);
    Label4 = LabelFor("Label4", QStringLiteral("RecordLength"), Text4);
    Combo3 = ChoiceBox("Combo3", ChoiceItems(kSumMethods, &SumMethodName));
    Label3 = LabelFor("Label3", QStringLiteral("YSM File Format"), Combo3);
    {
        auto* layout = new QGridLayout(Frame2);
        AddRows(layout, {{Label2, Combo2},
                         {Label7, Text7},
                         {Label6, Text6},
                         {Label4, Text4},
                         {Label3, Combo3}});
        layout->setRowStretch(layout->rowCount(), 1);
    }

    Command5 = Named(new QPushButton(QStringLiteral("Save")), "Command5");
    Command2 = Named(new QPushButton(QStringLiteral("Cancel")), "Command2");
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command5);
    buttons->addWidget(Command2);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);
    setDefaultAndCancel(Command5, Command2);
}

void FrmSave::connectEvents() {
    // A pick from the list, or typed text once its editing ends.
    const auto onChoice = [this](QComboBox* box, void (FrmSave::*rule)(const QString&)) {
        connect(box, &QComboBox::activated, this,
                [this, box, rule] { (this->*rule)(box->currentText()); });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, rule] {
            if (box->lineEdit()->isModified()) {
                box->lineEdit()->setModified(false);
                (this->*rule)(box->currentText());
            }
        });
    };
    onChoice(Combo1, &FrmSave::applyTypeRule);
    onChoice(Combo2, &FrmSave::applyFormatRule);
    connect(selector_, &DriveDirFileSelector::fileClicked, this, &FrmSave::fileClicked);
    connect(Command5, &QPushButton::clicked, this, &FrmSave::save);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmSave::fillFromSettings() {
    SettingsStore& settings = context_.settings;
    const MainWindow& window = context_.mainWindow;
    Text7->setText(StoredOr(settings, keys::SaveFirst, window.bufferFirstText()));
    Text6->setText(StoredOr(settings, keys::SaveLast, window.bufferLastText()));
    Text4->setText(StoredOr(settings, keys::RecordLength, QStringLiteral("10")));
    ShowChoice(Combo1,
               StoredOr(settings, keys::FileType, ChoiceText(FileTypeName(kDefaultFileType))));
    ShowChoice(Combo2, StoredOr(settings, keys::ObjectFileFormat,
                                ChoiceText(ObjectFormatName(kDefaultFormat))));
    ShowChoice(Combo3,
               StoredOr(settings, keys::YSMFileFormat, ChoiceText(SumMethodName(kDefaultMethod))));

    // The drive as the user would choose it, so that a drive without its
    // medium is reported as it is then. The stored directory lies on that
    // drive: after a failed drive it stays unread, like the directory list,
    // and one that is gone is skipped without a word. Without a stored
    // drive it is not looked at.
    const QString drive = Stored(settings, keys::SaveDrive);
    if (!drive.isEmpty() && selector_->selectDrive(drive, DriveDirFileSelector::Feedback::Report)) {
        const QString directory = Stored(settings, keys::SaveDir);
        if (!directory.isEmpty()) {
            selector_->selectDirectory(directory);
        }
    }
}

void FrmSave::applyTypeRule(const QString& fileType) {
    const std::optional<FileType> type = ParseFileType(fileType);
    Combo2->setEnabled(type != FileType::SumOnly);
    Combo3->setEnabled(type != FileType::ObjectOnly);
}

void FrmSave::applyFormatRule(const QString& format) {
    Text4->setEnabled(ParseObjectFormat(format) != ObjectFormat::Binary);
}

void FrmSave::fileClicked(const QString& name) {
    Text5->setText(name);
}

void FrmSave::save() {
    if (RunSave(*this, context_.state, context_.settings) == SaveOutcome::Completed) {
        context_.editMarks.Saved(context_.state.SaveFirstAddr, context_.state.SaveLastAddr);
    }
}

QString FrmSave::FirstAddressText() const {
    return Text7->text();
}
void FrmSave::SetFirstAddressText(const QString& text) {
    Text7->setText(text);
}
QString FrmSave::LastAddressText() const {
    return Text6->text();
}
void FrmSave::SetLastAddressText(const QString& text) {
    Text6->setText(text);
}
QString FrmSave::RecordLengthText() const {
    return Text4->text();
}
QString FrmSave::FileNameText() const {
    return Text5->text();
}
void FrmSave::SetFileNameText(const QString& text) {
    Text5->setText(text);
}
QString FrmSave::FileTypeText() const {
    return Combo1->currentText();
}
QString FrmSave::ObjectFormatText() const {
    return Combo2->currentText();
}
QString FrmSave::SumFormatText() const {
    return Combo3->currentText();
}

QString FrmSave::DirectoryPath() const {
    return selector_->directory();
}
QString FrmSave::DriveName() const {
    return selector_->drive();
}
QStringList FrmSave::ListedFileNames() const {
    QStringList names;
    for (int i = 0; i < File2->count(); ++i) {
        names << File2->item(i)->text();
    }
    return names;
}

void FrmSave::SetBusy(bool busy) {
    if (busy) {
        busy_.emplace(std::initializer_list<QWidget*>{Command5, Command2});
    } else {
        busy_.reset();
    }
}

void FrmSave::SetHourglass(bool on) {
    if (on) {
        BusyGuard::ResumePointer();
    } else {
        BusyGuard::RestorePointer();
    }
}

void FrmSave::Inform(const QString& text) {
    context_.messages.Inform(text);
}
void FrmSave::ShowWorkerMessage(const Message& message) {
    context_.messages.Show(message);
}
Answer FrmSave::AskOverwrite(const QString& text) {
    return context_.messages.Ask(text, QStringLiteral("Save"), QuestionIcon::Exclamation);
}
void FrmSave::Close() {
    accept();
}
void FrmSave::PaintNow() {
    BusyGuard::PaintNow();
}

} // namespace quillon::ui
