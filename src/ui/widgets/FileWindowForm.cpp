/*
 * Runs a group of controls that picks a file, an address window and an optional offset for a
 * dialog. The constructor makes and connects the controls, layOut puts them in the dialog's grid,
 * and restore fills them from the settings. check turns the texts into load values and writes the
 * completed addresses back into the fields, so a store after it keeps the completed form. The
 * const methods still change what the fields show, since they work through the widget pointers.
 */
#include "ui/widgets/FileWindowForm.h"

#include "entry/HexKeyFilter.h"
#include "ui/widgets/DialogWidgets.h"
#include "ui/widgets/FieldText.h"
#include "ui/widgets/MainWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::ui {

namespace {
// Only this text restores the offset box as ticked; an absent or different setting leaves it off.
constexpr const char* kOn = "1";
} // namespace

FileWindowForm::FileWindowForm(QWidget& owner, AppContext& context, const FileWindowKeys& keys,
                               QString nameFilter)
    : owner_(owner), context_(context), keys_(keys), nameFilter_(std::move(nameFilter)) {
    lblfile = Named(new QLabel(QStringLiteral("File Name"), &owner), "lblfile");
    txtfile = Named(new QLineEdit(&owner), "txtfile");
    cmdbrowse = Named(new QPushButton(QStringLiteral("Browse…"), &owner), "cmdbrowse");
    // A push button in a QDialog is auto-default, so Enter could otherwise press Browse in place
    // of the dialog's default button.
    cmdbrowse->setAutoDefault(false);
    lblfirst = Named(new QLabel(QStringLiteral("FirstAddress"), &owner), "lblfirst");
    // HexField is not given owner: the address and offset fields get their parent when layOut adds
    // them to the dialog's grid. Lay out before restore, which may show txtoffset; a widget
    // without a parent opens as its own window.
    txtfirst = HexField("txtfirst", &HexKeyFilter8);
    lbllast = Named(new QLabel(QStringLiteral("LastAddress"), &owner), "lbllast");
    txtlast = HexField("txtlast", &HexKeyFilter8);
    chkoffset = Named(new QCheckBox(QStringLiteral("OffsetAddress"), &owner), "chkoffset");
    txtoffset = HexField("txtoffset", &OffsetKeyFilter);
    txtoffset->setText(QStringLiteral("0"));
    txtoffset->setVisible(false);
    lblfile->setBuddy(txtfile);
    lblfirst->setBuddy(txtfirst);
    lbllast->setBuddy(txtlast);
    QObject::connect(chkoffset, &QCheckBox::toggled, txtoffset, &QWidget::setVisible);
    // The connection lasts as long as owner and holds this, so the form must stay at its address
    // while the button can be clicked.
    QObject::connect(cmdbrowse, &QPushButton::clicked, &owner, [this] { browse(); });
}

void FileWindowForm::layOut(QGridLayout* grid) const {
    grid->addWidget(lblfile, 0, 0);
    grid->addWidget(txtfile, 0, 1, 1, 2);
    grid->addWidget(cmdbrowse, 0, 3);
    grid->addWidget(lblfirst, 1, 0);
    grid->addWidget(txtfirst, 1, 1);
    grid->addWidget(lbllast, 2, 0);
    grid->addWidget(txtlast, 2, 1);
    grid->addWidget(chkoffset, 3, 0);
    grid->addWidget(txtoffset, 3, 1);
}

void FileWindowForm::restore() {
    SettingsStore& settings = context_.settings;
    MainWindow& window = context_.mainWindow;
    txtfile->setText(QString::fromStdString(settings.Read(keys_.file)));
    txtfirst->setText(StoredOr(settings, keys_.first, window.bufferFirstText()));
    txtlast->setText(StoredOr(settings, keys_.last, window.bufferLastText()));
    txtoffset->setText(StoredOr(settings, keys_.offset, QStringLiteral("0")));
    chkoffset->setChecked(settings.Read(keys_.offsetOn) == kOn);
    // toggled fires only on a change, so the visibility is also set directly.
    txtoffset->setVisible(chkoffset->isChecked());
}

bool FileWindowForm::check(LoadValues& values) const {
    LoadText texts{FieldText(txtfile), {FieldText(txtfirst), FieldText(txtlast)}, std::nullopt};
    // An unticked box passes no offset, whatever text the hidden field still holds.
    if (chkoffset->isChecked()) {
        texts.offset = FieldText(txtoffset);
    }
    const std::optional<FieldError> failure = CheckLoadFields(context_.state.Buffer, texts, values);
    // Shown before the failure is handled, so the user sees the addresses the message is about.
    ShowFieldText(txtfirst, texts.window.first);
    ShowFieldText(txtlast, texts.window.last);
    if (failure) {
        Refuse(context_.messages, *failure);
        return false;
    }
    return true;
}

void FileWindowForm::store() const {
    SettingsStore& settings = context_.settings;
    settings.Write(keys_.file, FieldText(txtfile));
    settings.Write(keys_.first, FieldText(txtfirst));
    settings.Write(keys_.last, FieldText(txtlast));
    settings.Write(keys_.offsetOn, chkoffset->isChecked() ? kOn : "0");
    settings.Write(keys_.offset, FieldText(txtoffset));
}

QString FileWindowForm::path() const {
    return txtfile->text();
}

void FileWindowForm::setPath(const QString& path) {
    txtfile->setText(path);
}

void FileWindowForm::browse() {
    // For "dir/a.hex" the dialog starts in "dir"; an empty field leaves the starting place to Qt.
    const QString start = txtfile->text().isEmpty() ? QString() : QFileInfo(txtfile->text()).path();
    const QString picked =
        QFileDialog::getOpenFileName(&owner_, owner_.windowTitle(), start, nameFilter_);
    // A cancelled dialog returns an empty string, and the field keeps its text.
    if (!picked.isEmpty()) {
        txtfile->setText(picked);
    }
}

std::vector<QWidget*> FileWindowForm::tabChain() const {
    return {txtfile, cmdbrowse, txtfirst, txtlast, chkoffset, txtoffset};
}

} // namespace quillon::ui
