#pragma once

#include "ui/widgets/VolumeSource.h"

#include <QStringList>

namespace quillon::uitest {

// Volumes made of test directories; a root in notReady is reported as not
// ready, as a drive without its medium.
class FakeVolumes : public ui::VolumeSource {
  public:
    QStringList roots() const override { return rootList; }
    bool isReady(const QString& root) const override { return !notReady.contains(root); }
    QString currentDirectory() const override { return current; }

    QStringList rootList;
    QStringList notReady;
    QString current;
};

} // namespace quillon::uitest
