#include "files/FileKind.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tessaly {

std::string NotRegularFileReason(mode_t mode) {
    if (S_ISDIR(mode))
        return std::strerror(EISDIR);
    if (S_ISFIFO(mode))
        return "Not a regular file but a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Not a regular file but a device";
    if (S_ISSOCK(mode))
        return "Not a regular file but a socket";
    return "Not a regular file";
}

} // namespace tessaly
