#include "desktop/ConfigFile.h"

#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "files/ReplacementFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

std::string ConfigFile::Read(std::optional<std::string>& text) const {
    text.reset();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        return error == ENOENT && !DirectoryEntryExists(path_) ? std::string()
                                                               : SystemErrorText(error);
    }
    std::string bytes;
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
    char buffer[8192];
    for (ssize_t got = 1; error == 0 && got != 0;) {
        got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        else if (got < 0 && errno != EINTR)
            error = errno;
    }
    ::close(fd);
    if (error != 0)
        return SystemErrorText(error);
    text = std::move(bytes);
    return {};
}

std::string ConfigFile::Write(const std::string& text) const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
    if (error)
        return error.message();
    const std::string target = FollowLinks(path_);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    ReplacementFile file(target);
    if (exists)
        file.KeepModeAndOwner(old);
    file.Append(text);
    if (!file.Commit(ReplacementFile::Flush::ToDisk))
        return SystemErrorText(file.Failure());
    return {};
}

std::string ConfigFile::Remove() const {
    std::error_code error;
    std::filesystem::remove(path_, error);
    return error ? error.message() : std::string();
}

} // namespace tessaly
