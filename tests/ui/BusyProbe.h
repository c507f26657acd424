#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <initializer_list>

namespace quillon::uitest {

// Records every change of the watched widgets' enabled state as
// "name off" / "name on", with " busy" when the wait pointer was set at that
// moment: shows the busy state of work that runs inside one event.
class BusyProbe : public QObject {
  public:
    explicit BusyProbe(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) {
            w->installEventFilter(this);
        }
    }

    QStringList changes;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            const auto* w = static_cast<QWidget*>(watched);
            QString change = w->objectName() + (w->isEnabled() ? " on" : " off");
            if (QApplication::overrideCursor() != nullptr) {
                change += " busy";
            }
            changes << change;
        }
        return false;
    }
};

} // namespace quillon::uitest
