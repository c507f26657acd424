#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace quillon::ui {

// Where the drive selectors get their drives from. On this platform a drive
// is a mounted volume, named by its root path ("/", "/media/usb").
class VolumeSource {
  public:
    virtual ~VolumeSource() = default;
    // The root paths of the mounted volumes, in any order.
    virtual QStringList roots() const = 0;
    // Asked again at every change of drive, so that a medium removed since
    // the list was made is seen as not ready.
    virtual bool isReady(const QString& root) const = 0;
    // The process's current directory; a drive opens on it when it lies on
    // that drive, otherwise on the drive's root.
    virtual QString currentDirectory() const = 0;
};

// The volumes the system has mounted, through QStorageInfo.
class SystemVolumes : public VolumeSource {
  public:
    QStringList roots() const override;
    bool isReady(const QString& root) const override;
    QString currentDirectory() const override;
};

// The source every dialog uses: the system's volumes unless a test has
// installed its own with ScopedVolumeSource.
VolumeSource& CurrentVolumes();

class ScopedVolumeSource {
  public:
    explicit ScopedVolumeSource(VolumeSource& source);
    ~ScopedVolumeSource();
    ScopedVolumeSource(const ScopedVolumeSource&) = delete;
    ScopedVolumeSource& operator=(const ScopedVolumeSource&) = delete;

  private:
    VolumeSource* previous_;
};

} // namespace quillon::ui
