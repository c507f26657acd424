#pragma once

#include "load/ObjectFileLoader.h"
#include "ui/widgets/AppContext.h"

#include <QObject>
#include <QString>
#include <optional>

class QMimeData;
class QWidget;

namespace quillon::ui {

// The answer to a drop that is not one local file, wherever it falls.
inline constexpr char kDropOneFileText[] = "Drop One File!";

// What a drop of files opens. Decided in one place, so that a new kind of
// file gets its own dialog by a line here and one where the main window
// opens it (its openDrop).
struct DropChoice {
    enum class Opens {
        Refused,  // several files, a directory, nothing local: "Drop One File!"
        FileLoad, // File Load with the file picked
        LoadAs,   // an ELF, UF2 or DfuSe file (by its magic): Load As with it and its format
    };
    Opens opens = Opens::Refused;
    QString path;
    std::optional<LoadFormat> format; // LoadAs: the format its first bytes show
};

DropChoice ChooseDrop(const QMimeData& data);
// The same for one file named by its path (the command line's FILE).
DropChoice ChooseFile(const QString& path);

// Runs what choice opens, its dialog or its message, through the window
// opener: the dialogs sit above this file.
void OpenDrop(AppContext& context, const DropChoice& choice);

// Makes window take dropped files the same way whichever window they fall
// on. Every drag of files is answered as a copy, also one that is refused
// later: a source that honours a move would delete the file.
class FileDropTarget : public QObject {
    Q_OBJECT
  public:
    static void Install(QWidget& window, AppContext& context);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FileDropTarget(QWidget& window, AppContext& context);

    AppContext& context_;
};

} // namespace quillon::ui
