#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace quillon::ui {

struct DropChoice;

// How a window opens another that sits beside it or above it: the Hex View
// and the Memory Map open tool windows, a drop opens File Load or Load As.
// The main window implements it, as the one that knows every window.
class WindowOpener {
  public:
    virtual ~WindowOpener() = default;
    virtual void openDrop(const DropChoice& choice) = 0;
    // Checksum with its range filled in.
    virtual void openChecksumForRange(const QString& first, const QString& last) = 0;
    // Export with its range filled in, over parent.
    virtual void openExportForRange(QWidget* parent, std::int64_t first, std::int64_t last) = 0;
    virtual void openFillGaps(QWidget* parent) = 0;
    // Patch over parent, at first, with first..last as a pattern's range.
    virtual void openPatchForSelection(QWidget* parent, std::int64_t first, std::int64_t last) = 0;
};

} // namespace quillon::ui
