/*
 * Loads the icon from two embedded PNG resources and sets it application-wide, with QUILLON_APP_ID
 * naming both the picture files and the desktop entry.
 */
#include "ui/widgets/AppIdentity.h"

#include <QApplication>
#include <QString>

namespace quillon::ui {

QIcon AppIcon() {
    QIcon icon;
    for (const char* size : {"48", "256"}) {
        icon.addFile(QStringLiteral(":/icons/%1/" QUILLON_APP_ID ".png").arg(QLatin1String(size)));
    }
    return icon;
}

void ApplyAppIdentity() {
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLON_APP_ID));
    QApplication::setWindowIcon(AppIcon());
}

} // namespace quillon::ui
