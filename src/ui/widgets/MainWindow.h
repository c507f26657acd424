#pragma once

#include "load/ObjectFileLoader.h"

#include <QMainWindow>
#include <QString>
#include <cstdint>

namespace quillon::ui {

// The main window as the other windows see it: what they read and change in
// it, and what it tells them. The window itself sits above every other
// window, so they know it only by this.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    using QMainWindow::QMainWindow;

    virtual QString bufferFirstText() const = 0;
    virtual QString bufferLastText() const = 0;
    // A new image's range, as its texts: the newer windows take it as their
    // range (see keys::kFollowImageRange) and bufferRangeSet tells the open ones.
    virtual void setBufferRange(const QString& first, const QString& last) = 0;
    virtual void setCurrentFile(const QString& name) = 0;
    virtual void setDumpAddressText(const QString& text) = 0;
    // Empties the dump list and disables "+" then "-": after any change of
    // the image, so that no stale bytes are shown.
    // It closes what changed since the last step into one step of the undo
    // history, named by its log (see closeStep).
    virtual void resetDump() = 0;
    // Closes what changed since the last step into a step called name (empty:
    // as its log names it), joining group join when that is the last step
    // done; a step too large for the history's limit starts it anew and says
    // so in the status bar. Returns the step's group (0: none added).
    virtual std::uint64_t closeStep(const QString& name = {}, std::uint64_t join = 0) = 0;
    // Shows text in the status bar, below the window's own layout, until the
    // next one: how other code tells what it did without a message box.
    virtual void postStatus(const QString& text) = 0;
    // After a load: what it placed and what it left out, in the status bar
    // and as the last load the Memory Map's summary tells of.
    virtual void reportLoad(const QString& fileName, const LoadNotes& notes, bool failed) = 0;
    // That text; empty before the first load and after the image is cleared
    // or made anew.
    virtual QString lastLoadText() const = 0;

  signals:
    // The image may have changed (a load, a fill, Buffer Clear, a new
    // range); sent once the operation is over.
    void imageChanged();
    // A new image with this range.
    void bufferRangeSet(const QString& first, const QString& last);
};

} // namespace quillon::ui
