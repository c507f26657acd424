#include "ui/widgets/VolumeSource.h"

#include <QDir>
#include <QStorageInfo>
#include <utility>

namespace quillon::ui {

namespace {
VolumeSource*& Installed() {
    static VolumeSource* source = nullptr;
    return source;
}
} // namespace

QStringList SystemVolumes::roots() const {
    QStringList result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!result.contains(volume.rootPath())) {
            result << volume.rootPath();
        }
    }
    // The volume of the current directory is always offered, even when the
    // system leaves it out of the list (a bind mount, a pseudo file system).
    const QString current = QStorageInfo(QDir::currentPath()).rootPath();
    if (!current.isEmpty() && !result.contains(current)) {
        result << current;
    }
    return result;
}

bool SystemVolumes::isReady(const QString& root) const {
    QStorageInfo volume(root);
    volume.refresh();
    // A root that is no longer a mount point belongs to the volume above it:
    // its own medium is gone.
    return volume.isValid() && volume.isReady() && volume.rootPath() == root;
}

QString SystemVolumes::currentDirectory() const {
    return QDir::currentPath();
}

VolumeSource& CurrentVolumes() {
    static SystemVolumes system;
    VolumeSource* installed = Installed();
    return installed != nullptr ? *installed : system;
}

ScopedVolumeSource::ScopedVolumeSource(VolumeSource& source)
    : previous_(std::exchange(Installed(), &source)) {}

ScopedVolumeSource::~ScopedVolumeSource() {
    Installed() = previous_;
}

} // namespace quillon::ui
