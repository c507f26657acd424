#pragma once

#include "base/SettingsStore.h"
#include "ui/widgets/HexKeyFilterObject.h"

#include <QLatin1String>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace quillon::ui {

// Gives widget its objectName (the name tests and the settings find it by)
// and hands it back, so that a control is made and named in one line.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Whether a field shows its digits in the fixed-pitch font.
enum class FieldFont { Fixed, Default };

// A named line edit whose keystrokes pass through filter.
QLineEdit* HexField(const char* name, HexKeyFilterObject::Filter filter,
                    FieldFont font = FieldFont::Fixed);

// A named output field in the fixed-pitch font: the user may click in to
// copy its value, but Tab passes it by.
QLineEdit* ResultField(const char* name);

// Lays rows out in grid, one a row from the top: the first widget of each
// (a label, mostly) in column 0, the second in column 1.
void AddRows(QGridLayout* grid, std::initializer_list<std::pair<QWidget*, QWidget*>> rows);

// Tab goes from each widget to the next, in this order.
void SetTabChain(const std::vector<QWidget*>& widgets);

// A row with the dialog's action and cancel buttons, pushed to the right.
QHBoxLayout* ButtonRow(QPushButton* action, QPushButton* cancel);

// The text stored under key, or fallback where nothing (or an empty text)
// is stored.
QString StoredOr(SettingsStore& settings, SettingKey key, const QString& fallback);

} // namespace quillon::ui
