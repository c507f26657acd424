#pragma once

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <initializer_list>

namespace quillon::uitest {

// Records every change of the watched widgets' enabled state as
// "name off" / "name on", with " busy" when the wait pointer was set at that
// moment: shows the busy state of work that runs inside one event.
//
// And what the user saw: each paint while the wait pointer is set, as "name
// off" (a disabled control) or "name 'text'" (a line edit). The work runs
// inside one event, so a paint seen here is one made before it started.
class BusyProbe : public QObject {
  public:
    explicit BusyProbe(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) {
            w->installEventFilter(this);
        }
    }

    QStringList changes;
    QStringList busyPaints; // each distinct one once
    QStringList sortedBusyPaints() const {
        QStringList out = busyPaints;
        out.sort();
        return out;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            const auto* w = static_cast<QWidget*>(watched);
            QString change = w->objectName() + (w->isEnabled() ? " on" : " off");
            if (QApplication::overrideCursor() != nullptr) {
                change += " busy";
            }
            changes << change;
        } else if (event->type() == QEvent::Paint && QApplication::overrideCursor() != nullptr) {
            const auto* w = static_cast<QWidget*>(watched);
            QString shown = w->objectName();
            if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
                shown += " '" + edit->text() + "'";
            } else {
                shown += w->isEnabled() ? " on" : " off";
            }
            if (!busyPaints.contains(shown)) {
                busyPaints << shown;
            }
        }
        return false;
    }
};

} // namespace quillon::uitest
