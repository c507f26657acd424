#pragma once

#include "base/Message.h"
#include "base/WorkProgress.h"

#include <QString>
#include <functional>

class QWidget;

namespace quillon::ui {

// Runs work (an export, a compare) on a thread of its own while the window
// goes on painting; once it has run for showAfterMs, a modal progress window
// (objectName "dlgprogress") shows how far it has got, with Cancel, which
// asks the work to stop. Until then the user's input waits, as in any busy
// command. Messages the work shows through the sink it is given reach sink
// here, in order, once the work is over. Returns when the work has ended;
// true when Cancel was pressed.
//
// The work must only read the image: nothing changes it meanwhile, since
// the main window's reload waits while LongWorkRunning().
bool RunLongWork(QWidget* parent, const QString& label, MessageSink& sink,
                 const std::function<void(WorkProgress&, MessageSink&)>& work);

bool LongWorkRunning();

// How long the work runs before the progress window shows: one second; the
// tests shorten it.
int& LongWorkShowAfterMs();

} // namespace quillon::ui
