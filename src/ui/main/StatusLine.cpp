// The main window's status line: what a load or a command tells there.
#include "ui/main/StatusLine.h"

#include "load/LoadOutcomeText.h"
#include "ui/main/FrmSumTool.h"

#include <QStatusBar>

namespace quillon::ui {

QString CountedText(std::uint64_t n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what)).arg(n == 1 ? "" : "s");
}

void FrmSumTool::postStatus(const QString& text) {
    statusBar()->showMessage(text);
    // A long line (a reload that stopped, with its step and message) is cut
    // at the window's edge; its tool tip holds it whole.
    statusBar()->setToolTip(text);
}

void FrmSumTool::reportLoad(const QString& fileName, const LoadNotes& notes, bool failed) {
    lastLoad_ = QString::fromStdString(LoadSummaryText(fileName.toStdString(), notes, failed));
    postStatus(lastLoad_);
}

} // namespace quillon::ui
