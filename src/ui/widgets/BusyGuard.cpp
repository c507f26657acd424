/*
 * Two file-wide counters tie all guards together: one counts living guards, the other the override
 * cursors still on Qt's stack. Every pop is checked against the second, so a guard whose cursor
 * RestorePointer has already taken away pops nothing in its destructor.
 */
#include "ui/widgets/BusyGuard.h"

#include <QApplication>

namespace quillon::ui {

namespace {
// Override cursors pushed by guards that are still alive and not yet popped.
int pushedCursors = 0;
int liveGuards = 0;
} // namespace

BusyGuard::BusyGuard(std::initializer_list<QWidget*> widgets) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++pushedCursors;
    ++liveGuards;
    for (QWidget* w : widgets) {
        widgets_.emplace_back(w);
        w->setEnabled(false);
    }
    PaintNow();
}

BusyGuard::~BusyGuard() {
    --liveGuards;
    if (pushedCursors > 0) {
        QApplication::restoreOverrideCursor();
        --pushedCursors;
    }
    // A QPointer turns null when its widget is deleted, so a widget destroyed during the work is
    // skipped.
    for (const QPointer<QWidget>& w : widgets_) {
        if (w) {
            w->setEnabled(true);
        }
    }
}

void BusyGuard::RestorePointer() {
    while (pushedCursors > 0) {
        QApplication::restoreOverrideCursor();
        --pushedCursors;
    }
}

void BusyGuard::PaintNow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            w->repaint();
        }
    }
}

void BusyGuard::ResumePointer() {
    if (liveGuards > 0 && pushedCursors == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++pushedCursors;
    }
}

} // namespace quillon::ui
