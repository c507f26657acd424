#pragma once

#include <QWidget>

namespace quillon::ui {

class MapBar;

// The addresses under the Memory Map's bar: marks at round addresses (a
// power of two apart, as far apart as the labels need), labelled in hex,
// following the bar's zoom.
class MapRuler : public QWidget {
    Q_OBJECT
  public:
    explicit MapRuler(const MapBar& bar, QWidget* parent = nullptr);

    // The addresses marked with a label at the bar's present zoom.
    std::vector<std::int64_t> labelledTicks() const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int labelSpacing() const;

    const MapBar& bar_;
};

} // namespace quillon::ui
