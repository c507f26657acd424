#pragma once

#include "image/SharedState.h"

#include <QGroupBox>

class QLabel;

namespace quillon::ui {

// The Hex View's data inspector: the values of the bytes from the caret on,
// the byte alone and words of 16, 32 and 64 bits in both byte orders. Each
// value is selectable, so that it can be copied.
class HexReadingsPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit HexReadingsPanel(const SharedState& state, QWidget* parent = nullptr);

    // Shows the values at address; nothing when it lies outside the image.
    void showAt(std::int64_t address);
    // The text shown under a value's objectName ("lblinsu32le").
    QString valueText(const char* name) const;

  private:
    QLabel* value(const char* name) const;

    const SharedState& state_;
};

} // namespace quillon::ui
