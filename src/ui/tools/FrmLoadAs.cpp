#include "ui/tools/FrmLoadAs.h"

#include "load/LoadOutcomeText.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace quillon::ui {

namespace {

const FileWindowKeys kKeys{keys::LoadAsFile, keys::LoadAsFirst, keys::LoadAsLast,
                           keys::LoadAsOffsetOn, keys::LoadAsOffset};
const FormatChoiceKeys kFormatKeys{keys::LoadAsFormat, keys::LoadAsFamily, keys::LoadAsAlt};

// Load As takes over what Load ELF, the window it replaces, kept: once,
// while it has kept nothing of its own.
void TakeOverLoadElf(SettingsStore& settings) {
    const SettingKey from[] = {keys::LoadElfFile, keys::LoadElfFirst, keys::LoadElfLast,
                               keys::LoadElfOffsetOn, keys::LoadElfOffset};
    const SettingKey to[] = {keys::LoadAsFile, keys::LoadAsFirst, keys::LoadAsLast,
                             keys::LoadAsOffsetOn, keys::LoadAsOffset};
    for (const SettingKey& k : to) {
        if (!settings.Read(k).empty()) {
            return;
        }
    }
    bool any = false;
    for (std::size_t i = 0; i < std::size(from); ++i) {
        const std::string value = settings.Read(from[i]);
        if (!value.empty()) {
            settings.Write(to[i], value);
            any = true;
        }
    }
    if (any) {
        settings.Write(keys::LoadAsFormat, LoadFormatName(LoadFormat::Elf));
    }
}

// Room for a path of 60 characters: deep build directories are the rule.
constexpr int kFileFieldCharacters = 60;

} // namespace

FrmLoadAs::FrmLoadAs(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmloadas"));
    setWindowTitle(QStringLiteral("Load As"));
    TakeOverLoadElf(context.settings);
    form_ = std::make_unique<FileWindowForm>(
        *this, context, kKeys,
        QStringLiteral("Files Load As reads (*.elf *.axf *.out *.uf2 *.dfu *.txt *.hex *.s19 "
                       "*.srec *.bin);;ELF files (*.elf *.axf *.out);;UF2 files (*.uf2);;DFU "
                       "files (*.dfu);;TI-TXT files (*.txt);;All files (*)"));
    form_->txtfile->setMinimumWidth(QFontMetrics(form_->txtfile->font()).averageCharWidth() *
                                    kFileFieldCharacters);
    choice_ = std::make_unique<FormatChoice>(*this, context, kFormatKeys, false);
    // Created in the order that would make "Cancel" the default by itself.
    cmdcancel = Named(new QPushButton(QStringLiteral("Cancel")), "cmdcancel");
    cmdload = Named(new QPushButton(QStringLiteral("Load")), "cmdload");

    auto* grid = new QGridLayout;
    form_->layOut(grid);
    choice_->layOut(grid, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow(cmdload, cmdcancel));

    std::vector<QWidget*> tabs = form_->tabChain();
    for (QWidget* w : choice_->tabChain()) {
        tabs.push_back(w);
    }
    tabs.insert(tabs.end(), {cmdload, cmdcancel});
    SetTabChain(tabs);
    setDefaultAndCancel(cmdload, cmdcancel);
    connect(cmdload, &QPushButton::clicked, this, &FrmLoadAs::load);
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);

    form_->restore();
    choice_->restore();
    form_->txtfile->setFocus();
}

FrmLoadAs::~FrmLoadAs() = default;

void FrmLoadAs::open(AppContext& context) {
    FrmLoadAs dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmLoadAs::openFor(AppContext& context, const QString& path,
                        std::optional<LoadFormat> format) {
    FrmLoadAs dialog(context, &context.mainWindow);
    dialog.setPath(path);
    if (format) {
        dialog.choice_->select(format);
    }
    // With the file picked, Enter loads it.
    dialog.cmdload->setFocus();
    RunModal(dialog);
}

void FrmLoadAs::setPath(const QString& path) {
    form_->setPath(path);
}

void FrmLoadAs::load() {
    SharedState& state = context_.state;
    LoadValues values;
    if (!form_->check(values)) {
        return;
    }
    const std::optional<LoadChoice> choice = choice_->check();
    if (!choice) {
        return;
    }
    const QString path = form_->path();
    state.LoadFilePath = QFile::encodeName(path).toStdString();
    state.LoadOffset = values.offset;
    LoadNotes notes;
    {
        BusyGuard busy{cmdload, cmdcancel};
        notes = LoadObjectFileWith(state, context_.messages, values.windowFirst, values.windowLast,
                                   QFileInfo(path).fileName().toStdString(), *choice);
    }
    MainWindow& window = context_.mainWindow;
    window.reportLoad(QFileInfo(path).fileName(), notes, state.Failed());
    if (!state.Failed()) {
        window.setCurrentFile(QFileInfo(path).fileName());
        context_.messages.Inform(QString::fromLatin1(kLoadCompleteText));
        form_->store();
        choice_->store();
        accept();
    }
    // A refused ELF, UF2, DFU or TI-TXT file places nothing, but the dump is
    // reset as after any load.
    state.ErrorFlag = kErrorNone;
    window.resetDump();
}

} // namespace quillon::ui
