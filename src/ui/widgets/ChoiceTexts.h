#pragma once

#include <QString>
#include <QStringList>

namespace quillon::ui {

// A byte-order box lists these, little-endian first, and the settings keep
// its choice as LE or BE; one place, so every window reads what another wrote.
inline QStringList ByteOrderItems() {
    return {QStringLiteral("Little Endian"), QStringLiteral("Big Endian")};
}
inline int ByteOrderIndex(const QString& setting) {
    return setting.compare(QStringLiteral("BE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}
inline QString ByteOrderSetting(int index) {
    return index == 1 ? QStringLiteral("BE") : QStringLiteral("LE");
}

// A tick as the settings keep it.
inline QString TickSetting(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
inline bool TickOf(const QString& setting) {
    return setting == QStringLiteral("1");
}

} // namespace quillon::ui
