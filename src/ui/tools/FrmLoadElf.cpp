/*
 * Shows a modal dialog that loads an ELF file into a window of the image, with the format fixed
 * instead of worked out from the file. A shared form holds the path, window and offset fields,
 * checks them and stores them; the dialog adds the buttons, the tab order and the load. The load
 * puts path and offset into the shared state, runs the loader and reports to the main window. The
 * outcome travels in the shared error state, so it is read first and cleared only at the end.
 */
#include "ui/tools/FrmLoadElf.h"

#include "load/LoadOutcomeText.h"
#include "load/ObjectFileLoader.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {
const FileWindowKeys kKeys{keys::LoadElfFile, keys::LoadElfFirst, keys::LoadElfLast,
                           keys::LoadElfOffsetOn, keys::LoadElfOffset};
} // namespace

FrmLoadElf::FrmLoadElf(AppContext& context, QWidget* parent)
    : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmloadelf"));
    setWindowTitle(QStringLiteral("Load ELF"));
    form_ = std::make_unique<FileWindowForm>(
        *this, context, kKeys, QStringLiteral("ELF files (*.elf *.axf *.out);;All files (*)"));
    // Created in the order that would make "Cancel" the default by itself.
    cmdcancel = Named(new QPushButton(QStringLiteral("Cancel")), "cmdcancel");
    cmdload = Named(new QPushButton(QStringLiteral("Load")), "cmdload");

    auto* grid = new QGridLayout;
    form_->layOut(grid);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow(cmdload, cmdcancel));

    setTabOrder(form_->txtfile, form_->cmdbrowse);
    setTabOrder(form_->cmdbrowse, form_->txtfirst);
    setTabOrder(form_->txtfirst, form_->txtlast);
    setTabOrder(form_->txtlast, form_->chkoffset);
    setTabOrder(form_->chkoffset, form_->txtoffset);
    setTabOrder(form_->txtoffset, cmdload);
    setTabOrder(cmdload, cmdcancel);
    setDefaultAndCancel(cmdload, cmdcancel);
    connect(cmdload, &QPushButton::clicked, this, &FrmLoadElf::load);
    connect(cmdcancel, &QPushButton::clicked, this, &QDialog::reject);

    // Stored values go in during construction, so a path set afterwards by openFor replaces the
    // stored one.
    form_->restore();
    form_->txtfile->setFocus();
}

FrmLoadElf::~FrmLoadElf() = default;

void FrmLoadElf::open(AppContext& context) {
    FrmLoadElf dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmLoadElf::openFor(AppContext& context, const QString& path) {
    FrmLoadElf dialog(context, &context.mainWindow);
    dialog.setPath(path);
    // With the file picked, Enter loads it.
    dialog.cmdload->setFocus();
    RunModal(dialog);
}

void FrmLoadElf::setPath(const QString& path) {
    form_->setPath(path);
}

void FrmLoadElf::load() {
    SharedState& state = context_.state;
    LoadValues values;
    // A failed check leaves the shared state as it was and the dialog open.
    if (!form_->check(values)) {
        return;
    }
    const QString path = form_->path();
    // The loader call below passes only the bare file name; the full path and the offset reach it
    // through the shared state.
    state.LoadFilePath = QFile::encodeName(path).toStdString();
    state.LoadOffset = values.offset;
    LoadNotes notes;
    {
        // The inner block ends the guard before the message and accept run.
        BusyGuard busy{cmdload, cmdcancel};
        notes = LoadObjectFileAs(state, context_.messages, values.windowFirst, values.windowLast,
                                 QFileInfo(path).fileName().toStdString(), LoadFormat::Elf);
    }
    MainWindow& window = context_.mainWindow;
    window.reportLoad(QFileInfo(path).fileName(), notes, state.Failed());
    if (!state.Failed()) {
        window.setCurrentFile(QFileInfo(path).fileName());
        context_.messages.Inform(QString::fromLatin1(kLoadCompleteText));
        form_->store();
        // accept does not leave the function: the flag and the dump are reset after a good load
        // too.
        accept();
    }
    // A failed ELF load places nothing, but the dump is reset as after any
    // load.
    state.ErrorFlag = kErrorNone;
    window.resetDump();
}

} // namespace quillon::ui
