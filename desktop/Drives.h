#pragma once
// The mounted volumes, which the browsing controls show as drives; a drive is named by its
// volume's root folder, as bytes the file system gives.

#include <string>
#include <vector>

namespace tessaly {

// The root of the mounted volume that holds `path` ("/" when nothing better is known): the
// longest mount root containing the deepest existing folder on the path.
std::string DriveOf(const std::string& path);
// The roots of the mounted volumes that are folders, sorted.
std::vector<std::string> MountedDrives();
// The volume's own name (its file system label), empty when it has none.
std::string DriveLabel(const std::string& drive);

} // namespace tessaly
