#include "desktop/Drives.h"

#include "desktop/UserFolders.h"

#include <QStorageInfo>

#include <algorithm>

namespace tessaly {

std::string DriveOf(const std::string& path) {
    std::string existing = path.empty() ? "/" : path;
    while (!IsFolder(existing) && existing != "/") {
        const std::size_t slash = existing.find_last_of('/');
        existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
    }
    const QStorageInfo volume(DecodedName(existing));
    if (!volume.isValid() || volume.rootPath().isEmpty())
        return "/";
    return EncodedName(volume.rootPath());
}

std::vector<std::string> MountedDrives() {
    std::vector<std::string> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = EncodedName(volume.rootPath());
        if (volume.isValid() && IsFolder(root) &&
            std::find(drives.begin(), drives.end(), root) == drives.end())
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

std::string DriveLabel(const std::string& drive) {
    return QStorageInfo(DecodedName(drive)).name().toStdString();
}

} // namespace tessaly
