#include "desktop/Drives.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>
#include <sys/stat.h>

namespace tessaly {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString Decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

std::string Encoded(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

} // namespace

std::string DriveOf(const std::string& path) {
    std::string existing = path.empty() ? "/" : path;
    while (!IsFolder(existing) && existing != "/") {
        const std::size_t slash = existing.find_last_of('/');
        existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
    }
    const QStorageInfo volume(Decoded(existing));
    if (!volume.isValid() || volume.rootPath().isEmpty())
        return "/";
    return Encoded(volume.rootPath());
}

std::vector<std::string> MountedDrives() {
    std::vector<std::string> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const std::string root = Encoded(volume.rootPath());
        if (volume.isValid() && IsFolder(root) &&
            std::find(drives.begin(), drives.end(), root) == drives.end())
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

std::string DriveLabel(const std::string& drive) {
    return QStorageInfo(Decoded(drive)).name().toStdString();
}

} // namespace tessaly
