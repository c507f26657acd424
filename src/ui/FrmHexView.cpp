/*
 * Puts a HexViewArea in a window of its own, with an address field and buttons to jump and to
 * copy. Image changes arrive through refresh(), which does nothing while the window is hidden;
 * showEvent() makes up for that. showAddress() and showRange() expect addresses inside the image,
 * whereas goTo() checks the typed one first. Copying is left to pichex, whose copyRefused signal
 * leads back to refuseCopy().
 */
#include "ui/FrmHexView.h"

#include "base/AddressText.h"
#include "entry/HexKeyFilter.h"
#include "ui/DialogWidgets.h"
#include "ui/FileDrop.h"
#include "ui/FixedFont.h"
#include "ui/HexKeyFilterObject.h"
#include "ui/HexViewArea.h"
#include "ui/WindowGeometry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillon::ui {

FrmHexView::FrmHexView(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("frmhexview"));
    setWindowTitle(QStringLiteral("Hex View"));

    lblgoto = Named(new QLabel(QStringLiteral("Address")), "lblgoto");
    txtgoto = Named(new QLineEdit, "txtgoto");
    txtgoto->setFont(FixedFont());
    txtgoto->setFixedWidth(
        QFontMetrics(FixedFont()).horizontalAdvance(QString(10, QLatin1Char('0'))));
    HexKeyFilterObject::Install(txtgoto, &HexKeyFilter8);
    cmdgoto = Named(new QPushButton(QStringLiteral("Go To")), "cmdgoto");
    cmdcopy = Named(new QPushButton(QStringLiteral("Copy")), "cmdcopy");
    pichex = Named(new HexViewArea(context_.state), "pichex");

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(lblgoto);
    row->addWidget(txtgoto);
    row->addWidget(cmdgoto);
    row->addStretch();
    row->addWidget(cmdcopy);
    layout->addLayout(row);
    layout->addWidget(pichex, 1);
    resize(pichex->minimumWidth() + 24, 480);

    connect(cmdgoto, &QPushButton::clicked, this, &FrmHexView::goTo);
    connect(txtgoto, &QLineEdit::returnPressed, this, &FrmHexView::goTo);
    connect(cmdcopy, &QPushButton::clicked, this, &FrmHexView::copy);
    // Ctrl+C inside pichex does not pass through copy(), so the refusal is taken from the signal
    // and both ways of copying show the same message.
    connect(pichex, &HexViewArea::copyRefused, this, &FrmHexView::refuseCopy);

    FileDropTarget::Install(*this, context_);
    // Comes after resize(), so that a stored geometry can replace the default size.
    RestoreGeometry(*this, context_.settings, keys::HexGeometry);
}

void FrmHexView::refresh() {
    if (isVisible()) {
        pichex->refresh();
    }
}

void FrmHexView::takeRange(const QString& first, const QString& /*last*/) {
    // Only the field changes; the view keeps its scroll position until Go To is used.
    txtgoto->setText(first);
}

void FrmHexView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pichex->refresh();
}

void FrmHexView::showAddress(std::int64_t address) {
    txtgoto->setText(QString::fromStdString(AddressToHex(address)));
    pichex->showAddress(address);
}

void FrmHexView::showRange(std::int64_t first, std::int64_t last) {
    // showAddress() selects the single byte at first, so select() must follow it; the other way
    // round the range would shrink to one byte.
    showAddress(first);
    pichex->select(first, last);
}

// As the dump view takes its address: completed to 8 digits first, and the
// dump view's message for an empty field or an address outside the image.
void FrmHexView::goTo() {
    if (txtgoto->text().isEmpty()) {
        context_.messages.Inform(QStringLiteral("Dump Address Error!"));
        return;
    }
    txtgoto->setText(QString::fromStdString(PadAddressText(txtgoto->text().toStdString())));
    const std::int64_t address = HexToAddress(txtgoto->text().toStdString());
    // pichex->showAddress() needs an address inside the image, so this test has to come before it.
    if (!context_.state.Buffer.Contains(address)) {
        context_.messages.Inform(QStringLiteral("Dump Address Error!"));
        return;
    }
    pichex->showAddress(address);
    pichex->setFocus();
}

void FrmHexView::refuseCopy() {
    const QLocale english(QLocale::English);
    // Both ends belong to the selection, hence the + 1: 0x10 to 0x1F is 16 bytes.
    const std::int64_t selected = pichex->selectionLast() - pichex->selectionFirst() + 1;
    // The first arg() puts 16 (16777216 >> 20) in %1; the second fills %2 and %3 together, with
    // English digit grouping such as 16,777,216.
    context_.messages.InformWithReason(
        QStringLiteral("Selection Too Large to Copy!"),
        QStringLiteral("At most %1 MiB (%2 bytes) are copied at once; the selection has %3 bytes.")
            .arg(HexViewArea::kMaxCopyBytes >> 20)
            .arg(english.toString(static_cast<qlonglong>(HexViewArea::kMaxCopyBytes)),
                 english.toString(static_cast<qlonglong>(selected))));
}

void FrmHexView::copy() {
    pichex->copySelection();
}

void FrmHexView::closeEvent(QCloseEvent* event) {
    StoreGeometry(*this, context_.settings, keys::HexGeometry);
    event->accept();
}

void FrmHexView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // close() runs closeEvent(), so leaving with Escape stores the geometry too.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillon::ui
