/*
 * Small builders that dialogs combine: fields and button rows are made here without a parent, so
 * the caller must put them into a layout, which hands them to the dialog's widget. The rest places
 * ready-made widgets in a grid, sets their tab order, and reads a stored text with a fallback.
 */
#include "ui/widgets/DialogWidgets.h"

#include "ui/widgets/FixedFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace quillon::ui {

QLineEdit* HexField(const char* name, HexKeyFilterObject::Filter filter, FieldFont font) {
    auto* field = Named(new QLineEdit, name);
    if (font == FieldFont::Fixed) {
        field->setFont(FixedFont());
    }
    HexKeyFilterObject::Install(field, filter);
    return field;
}

void AddRows(QGridLayout* grid, std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
    int row = 0;
    for (const auto& [left, right] : rows) {
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        ++row;
    }
}

QLineEdit* ResultField(const char* name) {
    auto* field = Named(new QLineEdit, name);
    field->setFont(FixedFont());
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

QHBoxLayout* ButtonRow(QPushButton* action, QPushButton* cancel) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action);
    buttons->addWidget(cancel);
    return buttons;
}

QString StoredOr(SettingsStore& settings, SettingKey key, const QString& fallback) {
    const QString stored = QString::fromStdString(settings.Read(key));
    return stored.isEmpty() ? fallback : stored;
}

// Each step links one neighbouring pair, so widgets A, B, C give A to B and then B to C. Starting
// at 1 makes an empty or one-widget list do nothing.
void SetTabChain(const std::vector<QWidget*>& widgets) {
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
    }
}

} // namespace quillon::ui
