#pragma once

#include "ui/widgets/AppContext.h"

#include <QWidget>
#include <cstdint>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quillon::ui {

class HexReadingsPanel;
class HexViewArea;

// The Hex View window: the whole image, with a Go To field, jumps between
// written ranges, Find, a data inspector beside the rows and copying of a
// selection; Edit Bytes (Ctrl+E) lets the bytes be typed over. Not modal; it
// follows the image through refresh().
class FrmHexView : public QWidget {
    Q_OBJECT
  public:
    explicit FrmHexView(AppContext& context, QWidget* parent = nullptr);

    void refresh();
    // A new image: Go To starts from its first address, as the dump does.
    void takeRange(const QString& first, const QString& last);
    // Scrolls to address (inside the image) and selects its byte.
    void showAddress(std::int64_t address);
    // Selects first..last and scrolls to it.
    void showRange(std::int64_t first, std::int64_t last);
    // The note beside the status line ("Wrapped to the image's start"); it
    // goes when the caret next moves.
    void showNote(const QString& text);

    // The caret's written range jumps (Ctrl+Down, Ctrl+Up).
    void nextRange();
    void previousRange();
    // Find from the caret on (F3) or back (Shift+F3).
    void findNext();
    void findPrevious();
    // The selection's menu, as a right click opens it.
    QMenu* buildContextMenu();
    QString statusText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Edit Bytes on or off (chkedit).
    void setEditing(bool on);
    bool typeByte(std::int64_t address, std::uint8_t byte, bool carryOn);
    std::int64_t pasteText(std::int64_t address, const QString& text, bool asText);
    // Writes bytes as an edit, closes it as a step (typing carrying on joins
    // its run's); false when refused, with the message shown.
    bool writeEdit(std::int64_t address, const std::vector<std::uint8_t>& bytes, bool carryOn,
                   const QString& name);
    void clearSelection();
    void goTo();
    void copy();
    // The limit's message, with the limit and the selection's size.
    void refuseCopy();
    void find(bool forward);
    void checksumOfSelection();
    void updateStatus();
    void setInspectorShown(bool shown);
    void storeFindChoices();
    QAction* shortcut(const char* name, const QKeySequence& keys, void (FrmHexView::*slot)());

    AppContext& context_;
    // The last match found, so that the next search starts past it.
    std::int64_t matchFirst_ = -1;
    std::int64_t matchLast_ = -1;
    // The group of the run of typing going on; 0 when none.
    std::uint64_t typingGroup_ = 0;

    QLabel* lblgoto = nullptr;
    QLineEdit* txtgoto = nullptr;
    QPushButton* cmdgoto = nullptr;
    QPushButton* cmdprevrange = nullptr;
    QPushButton* cmdnextrange = nullptr;
    QCheckBox* chkinspector = nullptr;
    QCheckBox* chkedit = nullptr;
    QPushButton* cmdcopy = nullptr;
    QLabel* lblfind = nullptr;
    QLineEdit* txtfind = nullptr;
    QComboBox* cbofindtype = nullptr;
    QCheckBox* chkfindcase = nullptr;
    QCheckBox* chkfindwritten = nullptr;
    QPushButton* cmdfindprev = nullptr;
    QPushButton* cmdfindnext = nullptr;
    HexViewArea* pichex = nullptr;
    HexReadingsPanel* grpinspector = nullptr;
    QLabel* lblstatus = nullptr;
    QLabel* lblnote = nullptr;
};

} // namespace quillon::ui
