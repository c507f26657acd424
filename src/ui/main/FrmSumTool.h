#pragma once

#include "entry/FieldChecks.h"
#include "load/ObjectFileLoader.h"
#include "ui/widgets/AppContext.h"
#include "ui/widgets/MainWindow.h"
#include "ui/widgets/WindowOpener.h"

#include <QPointer>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace quillon::ui {

// The undo history's limit as [Edit] UndoLimitMiB sets it (EditMenu.cpp).
std::uint64_t UndoLimit(SettingsStore& settings);

class DifferenceMarks;
class FrmCompare;
class FileWatch;
class FrmHexView;
class FrmMap;

// The main window: image range, current file, dump view, and every command.
// Creating it is the program's start-up; closing it (or File -> Exit) ends
// the program and stores the range it shows.
class FrmSumTool : public MainWindow, public WindowOpener {
    Q_OBJECT
  public:
    FrmSumTool(SharedState& state, SettingsStore& settings, UserMessages& messages,
               QWidget* parent = nullptr);

    AppContext& context() { return context_; }

    // False when start-up could not create even the default image ("Out of
    // Memory" has been shown): the window must not be shown, the program ends.
    bool started() const { return started_; }

    // What the other windows read and change in this one (see MainWindow).
    QString bufferFirstText() const override;
    QString bufferLastText() const override;
    void setBufferRange(const QString& first, const QString& last) override;
    void setCurrentFile(const QString& name) override;
    void setDumpAddressText(const QString& text) override;
    void resetDump() override;
    std::uint64_t closeStep(const QString& name = {}, std::uint64_t join = 0) override;
    // Edit: the image's last step taken back, or made again (EditMenu.cpp).
    void undo();
    void redo();
    // Current file emptied, every byte FF, dump reset.
    void clearBuffer();
    // Dumps from address, as typing it and pressing "Dump" does, and shows
    // it in the Hex View when that is open.
    void showAddress(std::int64_t address);
    // The same from first, with first..last selected in the Hex View.
    void showRange(std::int64_t first, std::int64_t last);
    // Opens (or brings up) the View windows.
    void openMemoryMap();
    void openHexView();
    // Opens (or brings up) the Compare window.
    void openCompare();
    // Tools: the image's steps as a quillon-batch command on the clipboard,
    // and the image made again from them.
    void copyAsCommand();
    void reloadFiles();
    // Watch Files: reloads by itself when a loaded file has changed.
    void setWatching(bool on);

    // The status line (StatusLine.cpp).
    void postStatus(const QString& text) override;
    void reportLoad(const QString& fileName, const LoadNotes& notes, bool failed) override;
    QString lastLoadText() const override { return lastLoad_; }

    // How the other windows open one another (DropWatchReload.cpp and this
    // window's file).
    void openDrop(const DropChoice& choice) override;
    void openChecksumForRange(const QString& first, const QString& last) override;
    void openExportForRange(QWidget* parent, std::int64_t first, std::int64_t last) override;
    void openFillGaps(QWidget* parent) override;
    void openPatchForSelection(QWidget* parent, std::int64_t first, std::int64_t last) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildWidgets();
    // The menu bar and what every button and menu item runs (MainMenus.cpp).
    void buildMenus();
    void buildEditMenu();
    // The Edit menu's items named after the steps they would take.
    void updateEditActions();
    void connectCommands();
    void startUp();
    void storeRange();

    void dump();
    void dumpPlus();
    void dumpMinus();
    void showDump();
    // Checks txteditaddr for the button's move and sets DumpAddress; false
    // once the message is shown.
    bool takeDumpAddress(DumpMove move);

    void bufferClear();
    void exitProgram();

    // Reloads and the watch on the loaded files (DropWatchReload.cpp).
    // Why the image is being made again: the user asked (messages in their
    // boxes), or files changed (messages in the status line only, so that a
    // build still writing its files does not pile up boxes).
    enum class ReloadCause { Asked, FilesChanged };
    void reload(ReloadCause cause, const QStringList& changedFiles = {});
    void filesChanged(const QStringList& paths);
    void watchFiles(bool on);
    void watchLoadedFiles();

    AppContext context_;
    QString lastLoad_;
    bool exiting_ = false;
    bool started_ = true;
    QPointer<FrmMap> map_;
    QPointer<FrmHexView> hexView_;
    QPointer<FrmCompare> compare_;
    DifferenceMarks* differences_ = nullptr;
    FileWatch* watch_ = nullptr;

    QGroupBox* Frame1 = nullptr;
    QPushButton* cmdload = nullptr;
    QPushButton* cmdsave = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Text1 = nullptr;

    QGroupBox* Frame4 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtbuffaddr = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtbufladdr = nullptr;

    QGroupBox* Frame2 = nullptr;
    QPushButton* cmdbufclear = nullptr;
    QPushButton* cmdblstore = nullptr;
    QPushButton* cmdbufsum = nullptr;

    QGroupBox* Frame3 = nullptr;
    QPushButton* cmdedit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txteditaddr = nullptr;
    QPushButton* cmdeditplus = nullptr;
    QPushButton* cmdeditminus = nullptr;
    QListWidget* List1 = nullptr;

    QMenu* mnufile = nullptr;
    QAction* mnuload = nullptr;
    QAction* mnusave = nullptr;
    QAction* mnuexit = nullptr;
    QMenu* mnuedit = nullptr;
    QAction* mnuundo = nullptr;
    QAction* mnuredo = nullptr;
    // What the status bar says after a step over the history's limit.
    QString historyNote_;
    QMenu* mnusetup = nullptr;
    QAction* mnubufaddr = nullptr;
    QMenu* mnuview = nullptr;
    QAction* mnumap = nullptr;
    QAction* mnuhexview = nullptr;
    QMenu* mnutools = nullptr;
    QAction* mnuchecksum = nullptr;
    QAction* mnupatch = nullptr;
    QAction* mnuexport = nullptr;
    QAction* mnucompare = nullptr;
    QAction* mnuloadas = nullptr;
    QAction* mnucopycommand = nullptr;
    QAction* mnureload = nullptr;
    QAction* mnuwatch = nullptr;
    QMenu* mnuhelp = nullptr;
    QAction* mnuversion = nullptr;
    QAction* mnuabout = nullptr;
};

} // namespace quillon::ui
