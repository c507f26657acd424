/*
 * Shows a window that compares the image with a file and lists the ranges that differ. compare()
 * checks the form and the format choice, runs the comparison as long work, and only when that
 * completes replaces the table, the summary, the shared marks and the stored settings; a refused
 * or cancelled run leaves the previous result standing. The model owns the last result, from which
 * the marks are set again when the window is shown, after closing has cleared them. summary_ holds
 * the line of the last completed compare, apart from what the label shows.
 */
#include "ui/tools/FrmCompare.h"

#include "compare/CompareText.h"
#include "compare/FileCompare.h"
#include "load/LoadOutcomeText.h"
#include "ui/tools/CompareModel.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/DifferenceMarks.h"
#include "ui/widgets/FixedFont.h"
#include "ui/widgets/LongWork.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace quillon::ui {

namespace {
const FileWindowKeys kKeys{keys::CompareFile, keys::CompareFirst, keys::CompareLast,
                           keys::CompareOffsetOn, keys::CompareOffset};
const FormatChoiceKeys kFormatKeys{keys::CompareFormat, keys::CompareFamily, keys::CompareAlt};

// Two images of nothing are no evidence of anything: said in place of
// "identical".
bool NothingWritten(const FileCompare& compare, const WrittenRanges& imageWritten) {
    // All three conditions are needed: totals are also identical when both sides hold the same
    // bytes, and that is a real match.
    return compare.result.totals.Identical() && imageWritten.Ranges().empty() &&
           compare.fileWritten.Ranges().empty();
}

// What the compare's load noticed, as the status line tells of a load's:
// "; 16 bytes at 00090000-0009000F outside the window 00000000-0007FFFF not
// loaded; line 3: TEXT".
std::string LoadNotesText(const LoadNotes& notes) {
    std::string text;
    if (notes.outside.count > 0) {
        text += "; " + OutsideText(notes) + " not loaded";
    }
    for (const LoadWarning& w : notes.warnings) {
        text +=
            "; " + (w.line > 0 ? "line " + std::to_string(w.line) + ": " : std::string()) + w.text;
    }
    return text;
}

// The format box takes over the ELF file box it replaces: ticked, it was ELF.
void TakeOverElfBox(SettingsStore& settings) {
    // The old key is never cleared, so the empty format is what makes this happen once: after the
    // write, a format the user picks later stands. It has to run before choice_ restores its
    // settings.
    if (settings.Read(keys::CompareFormat).empty() && settings.Read(keys::CompareElf) == "1") {
        settings.Write(keys::CompareFormat, LoadFormatName(LoadFormat::Elf));
    }
}
} // namespace

FrmCompare::FrmCompare(AppContext& context, DifferenceMarks& marks, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), marks_(marks) {
    setObjectName(QStringLiteral("frmcompare"));
    setWindowTitle(QStringLiteral("Compare"));
    form_ = std::make_unique<FileWindowForm>(
        *this, context, kKeys,
        QStringLiteral("Object files (*.hex *.ihx *.ihex *.s *.s19 *.s28 *.s37 *.srec *.mot "
                       "*.sx *.bin *.elf *.axf *.out *.uf2 *.dfu *.txt);;All files (*)"));
    // The file compares as Load As loads it, or by the rule; the linker's
    // output and the boot loaders' containers are told by their first bytes.
    TakeOverElfBox(context.settings);
    choice_ = std::make_unique<FormatChoice>(*this, context, kFormatKeys, true);
    cmdcompare = Named(new QPushButton(QStringLiteral("Compare")), "cmdcompare");
    cmdcompare->setDefault(true);
    model_ = new CompareModel(this);
    tblcompare = Named(new QTableView, "tblcompare");
    tblcompare->setModel(model_);
    tblcompare->setFont(FixedFont());
    tblcompare->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblcompare->setSelectionMode(QAbstractItemView::SingleSelection);
    tblcompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblcompare->verticalHeader()->hide();
    tblcompare->horizontalHeader()->setStretchLastSection(true);
    lblsummary = Named(new QLabel, "lblsummary");
    lblsummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The load's notes can make the line long: it wraps, the window keeps its width.
    lblsummary->setWordWrap(true);

    auto* grid = new QGridLayout;
    form_->layOut(grid);
    choice_->layOut(grid, 1, 4);
    grid->addWidget(cmdcompare, 3, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tblcompare, 1);
    layout->addWidget(lblsummary);
    resize(820, 420);

    std::vector<QWidget*> tabs = form_->tabChain();
    for (QWidget* w : choice_->tabChain()) {
        tabs.push_back(w);
    }
    tabs.insert(tabs.end(), {cmdcompare, tblcompare});
    SetTabChain(tabs);

    connect(cmdcompare, &QPushButton::clicked, this, &FrmCompare::compare);
    // Enter in a field compares, as the default button of a dialog would.
    for (QLineEdit* field : {form_->txtfile, form_->txtfirst, form_->txtlast, form_->txtoffset}) {
        connect(field, &QLineEdit::returnPressed, this, &FrmCompare::compare);
    }
    // The row number is the index into the model's ranges, so the table must show them in the
    // model's own order.
    const auto choose = [this](const QModelIndex& index) {
        if (index.isValid()) {
            const Difference& d = model_->range(index.row());
            emit rangeChosen(d.first, d.last);
        }
    };
    // clicked serves the mouse, activated the keyboard. A double-click can bring both, so a
    // receiver of rangeChosen may get the same range twice.
    connect(tblcompare, &QTableView::clicked, this, choose);
    connect(tblcompare, &QTableView::activated, this, choose);

    connect(&context.mainWindow, &MainWindow::imageChanged, this, &FrmCompare::imageChanged);

    // Restored before textChanged is connected: otherwise putting back the path would let
    // selectByContent replace the stored format. From here on a new path picks the format by the
    // file's content.
    form_->restore();
    choice_->restore();
    connect(form_->txtfile, &QLineEdit::textChanged, this,
            [this](const QString& path) { choice_->selectByContent(path); });
    form_->txtfile->setFocus();
}

FrmCompare::~FrmCompare() = default;

// Only fills the two fields; the table and the summary stay those of the last compare until the
// next one.
void FrmCompare::takeRange(const QString& first, const QString& last) {
    form_->txtfirst->setText(first);
    form_->txtlast->setText(last);
}

QString FrmCompare::summaryText() const {
    return lblsummary->text();
}

// Everything is gathered in locals, and the members are touched only after the last return, so
// leaving early loses nothing of the previous result.
void FrmCompare::compare() {
    LoadValues values;
    if (!form_->check(values)) {
        return;
    }
    const QString path = form_->path();
    FileCompareRequest request;
    // The path is in the file system's own encoding, for opening the file; the name is UTF-8, for
    // the texts shown.
    request.path = QFile::encodeName(path).toStdString();
    request.name = QFileInfo(path).fileName().toStdString();
    request.windowFirst = values.windowFirst;
    request.windowLast = values.windowLast;
    request.offset = values.offset;
    const std::optional<LoadChoice> choice = choice_->check();
    if (!choice) {
        return;
    }
    request.as = choice->as;
    request.family = choice->family;
    request.alt = choice->alt;
    // The work fills both by reference, so RunLongWork has to be finished with the lambda when it
    // returns.
    FileCompare result;
    bool done = false;
    {
        BusyGuard busy{cmdcompare};
        RunLongWork(this, QStringLiteral("Comparing..."), context_.messages,
                    [&](WorkProgress& progress, MessageSink& sink) {
                        done = CompareWithFile(context_.state, sink, request, result, &progress);
                    });
    }
    if (!done) {
        return;
    }
    if (result.result.cancelled) {
        // The last compare's table and marks stay as they were.
        lblsummary->setText(QStringLiteral("Compare cancelled"));
        return;
    }
    // A path or format is remembered only once a compare with it has completed.
    form_->store();
    choice_->store();
    const std::string name = QFileInfo(path).fileName().toStdString();
    QString summary = QString::fromStdString(
        NothingWritten(result, context_.state.Written)
            ? NothingToCompareText(name, values.windowFirst, values.windowLast)
            : CompareSummary(result.result.totals, name));
    // The totals count everything while the table holds a limited number of ranges: with 1000 kept
    // and 250 more found, the line ends in "(the first 1000 ranges listed)".
    if (const std::uint64_t more = result.result.NotKept(); more > 0) {
        summary += QStringLiteral(" (the first %1 ranges listed)").arg(result.result.ranges.size());
    }
    summary += QString::fromStdString(LoadNotesText(result.notes));
    summary_ = summary;
    lblsummary->setText(summary);
    // The marks are taken before the result is moved into the model; after the move its ranges can
    // no longer be read here.
    marks_.set(result.result.ranges);
    model_->setResult(std::move(result), context_.state.Written, QString::fromStdString(name));
    tblcompare->resizeColumnsToContents();
}

void FrmCompare::imageChanged() {
    // Empty until a compare has completed, when there is nothing to go stale. The sentence is
    // added to summary_, not to the label's text, so repeated changes do not pile it up, and it
    // also replaces a "Compare cancelled".
    if (!summary_.isEmpty()) {
        lblsummary->setText(summary_ + QStringLiteral(" (the image has changed since: Compare "
                                                      "again)"));
    }
}

// Closing clears the marks but not the model, so a window shown again puts back the marks of the
// table it still holds.
void FrmCompare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (model_->rowCount() > 0) {
        marks_.set(model_->result().result.ranges);
    }
}

void FrmCompare::closeEvent(QCloseEvent* event) {
    marks_.clear();
    event->accept();
}

// A plain QWidget does not close on Escape as a dialog does. close() goes through closeEvent,
// which clears the marks; hiding the window would leave them set.
void FrmCompare::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillon::ui
