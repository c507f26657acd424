#include "ui/dialogs/FrmSum.h"

#include "entry/FieldChecks.h"
#include "entry/HexKeyFilter.h"
#include "sums/SumValues.h"
#include "ui/widgets/BusyGuard.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon::ui {

FrmSum::FrmSum(AppContext& context, QWidget* parent) : ModalDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmsum"));
    setWindowTitle(QStringLiteral("SUM "));

    Frame1 = Named(new QGroupBox(QStringLiteral("Address Set up")), "Frame1");
    Label7 = Named(new QLabel(QStringLiteral("FirstAddress")), "Label7");
    Text6 = HexField("Text6", &HexKeyFilter8);
    Label6 = Named(new QLabel(QStringLiteral("LastAddress")), "Label6");
    Text7 = HexField("Text7", &HexKeyFilter8);
    AddRows(new QGridLayout(Frame1), {{Label7, Text6}, {Label6, Text7}});

    Frame2 = Named(new QGroupBox(QStringLiteral("Result")), "Frame2");
    Label8 = Named(new QLabel(QStringLiteral("8-8bit")), "Label8");
    Text1 = ResultField("Text1");
    Label5 = Named(new QLabel(QStringLiteral("8-16bit")), "Label5");
    Text2 = ResultField("Text2");
    Label4 = Named(new QLabel(QStringLiteral("16-16bit")), "Label4");
    Text3 = ResultField("Text3");
    AddRows(new QGridLayout(Frame2), {{Label8, Text1}, {Label5, Text2}, {Label4, Text3}});

    Command1 = Named(new QPushButton(QStringLiteral("Calculate")), "Command1");
    Command2 = Named(new QPushButton(QStringLiteral("Close")), "Command2");
    auto* buttons = ButtonRow(Command1, Command2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    setTabOrder(Text6, Text7);
    setTabOrder(Text7, Command1);
    setTabOrder(Command1, Command2);
    setDefaultAndCancel(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmSum::calculate);
    connect(Command2, &QPushButton::clicked, this, &FrmSum::closeAndStore);

    SettingsStore& settings = context_.settings;
    Text6->setText(StoredOr(settings, keys::SUMfaddr, context_.mainWindow.bufferFirstText()));
    Text7->setText(StoredOr(settings, keys::SUMladdr, context_.mainWindow.bufferLastText()));
    Text6->setFocus();
}

void FrmSum::open(AppContext& context) {
    FrmSum dialog(context, &context.mainWindow);
    RunModal(dialog);
}

void FrmSum::calculate() {
    SharedState& state = context_.state;
    AddressRange range{state.SumFirstAddr, state.SumLastAddr};
    const std::optional<FieldError> failure = CheckRangeFields(state.Buffer, Text6, Text7, range);
    state.SumFirstAddr = range.first;
    state.SumLastAddr = range.last;
    if (failure) {
        Refuse(context_.messages, *failure);
        return;
    }
    const BufferArea& image = state.Buffer;

    BusyGuard busy{Command1, Command2};
    const SumValues sums = ComputeSums(image, state.SumFirstAddr, state.SumLastAddr);
    Text1->setText(QString::fromStdString(SumText8(sums.Sum8_8)));
    Text2->setText(QString::fromStdString(SumText16(sums.Sum8_16)));
    Text3->setText(QString::fromStdString(SumText16(sums.Sum16_16)));
}

void FrmSum::closeAndStore() {
    // Exactly as the fields stand: unfinished or empty texts included.
    context_.settings.Write(keys::SUMfaddr, Text6->text().toStdString());
    context_.settings.Write(keys::SUMladdr, Text7->text().toStdString());
    accept();
}

} // namespace quillon::ui
