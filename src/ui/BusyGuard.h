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

  private:
    std::vector<QPointer<QWidget>> widgets_;
};

} // namespace quillon::ui
