#include "ui/widgets/QtUserMessages.h"

#include "ui/widgets/BusyGuard.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace quillon::ui {

namespace {
const QString kTitle = QStringLiteral("Norvik");

QWidget* BoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

// Room a window manager takes beside the title: the window's icon and three
// buttons, with some margin. Qt leaves only 50 pixels, so that a short
// message got its title cut ("N…ik").
constexpr int kTitleBarExtras = 4 * 40;

// Widens box, through an empty row of its layout, until its title fits in
// the title bar's (bold) font.
void KeepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The message, with its where and why (if any) in smaller print under it.
// OK is the only button, so Enter and Escape both close the box.
void ShowBox(const QString& text, const QString& detail, QWidget* parent = BoxParent()) {
    // The pointer is normal whenever the user is asked to read something,
    // even while the work that reports is still running.
    BusyGuard::RestorePointer();
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
    if (!detail.isEmpty()) {
        box.setInformativeText(
            QStringLiteral("<small>%1</small>")
                .arg(detail.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    KeepTitleWhole(box);
    box.exec();
}
} // namespace

QString MessageDetail(const Message& message) {
    QStringList parts;
    const std::string where = MessageWhere(message);
    if (!where.empty()) {
        parts << QString::fromStdString(where);
    }
    if (!message.detail.empty()) {
        parts << QString::fromStdString(message.detail);
    }
    return parts.join(QLatin1Char('\n'));
}

void QtUserMessages::Inform(const QString& text) {
    ShowBox(text, QString());
}

void QtUserMessages::InformOver(QWidget* window, const QString& text) {
    ShowBox(text, QString(), window);
}

void QtUserMessages::InformWithReason(const QString& text, const QString& reason) {
    ShowBox(text, reason);
}

void QtUserMessages::Show(const Message& message) {
    ShowBox(QString::fromStdString(message.text), MessageDetail(message));
}

Answer QtUserMessages::Ask(const QString& text, const QString& title, QuestionIcon icon) {
    BusyGuard::RestorePointer();
    const QMessageBox::Icon boxIcon =
        icon == QuestionIcon::Question ? QMessageBox::Question : QMessageBox::Warning;
    QMessageBox box(boxIcon, title, text, QMessageBox::Yes | QMessageBox::No, BoxParent());
    box.setDefaultButton(QMessageBox::Yes);
    KeepTitleWhole(box);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace quillon::ui
