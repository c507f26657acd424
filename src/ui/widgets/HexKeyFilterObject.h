#pragma once

#include <QObject>
#include <optional>
#include <string_view>

class QLineEdit;

namespace quillon::ui {

// Hands every typed character of a QLineEdit to one of the core's key
// filters before it reaches the field. Keys that insert nothing (cursor
// keys, Home, End, Delete, Return, Escape) are not filtered.
class HexKeyFilterObject : public QObject {
    Q_OBJECT
  public:
    using Filter = std::optional<char> (*)(std::string_view fieldText, char typed);

    HexKeyFilterObject(QLineEdit* field, Filter filter);

    // Installs filter on field; the filter object is owned by the field.
    static void Install(QLineEdit* field, Filter filter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* field_;
    Filter filter_;
};

} // namespace quillon::ui
