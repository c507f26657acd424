#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace quillon::ui {

// The busy state of a command: the hourglass pointer and the given widgets
// disabled in the given order; both are undone, in the same order, when the
// guard goes, on every way out.
class BusyGuard {
  public:
    explicit BusyGuard(std::initializer_list<QWidget*> widgets);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // Puts the pointer back to normal at once, for a message box shown while
    // the work still runs. The guards that set it then leave it alone.
    static void RestorePointer();
    // Brings the hourglass back after RestorePointer while a guard is still
    // alive (the work goes on after a question); that guard undoes it.
    static void ResumePointer();

    // Paints every visible window at once. The work runs inside one event,
    // so without this the disabled buttons and the texts written back before
    // it would appear only once it is over. Only painting happens here: no
    // input is taken, so nothing the user does can slip in. A guard paints
    // when it starts; a command that writes texts back after that calls this
    // again right before its work.
    static void PaintNow();

  private:
    std::vector<QPointer<QWidget>> widgets_;
};

} // namespace quillon::ui
