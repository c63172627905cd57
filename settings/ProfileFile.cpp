/*
 * Reads a settings file whole, explains why one cannot be read, tells whether it may be written,
 * and replaces it. Reading and explaining open the path the same way and take the file type from
 * the open descriptor, so the type checked belongs to the very file that is read. Nothing is
 * remembered between calls, so an answer about a path can be out of date by the next call.
 */
#include "settings/ProfileFile.h"

#include "errors/Exception.h"
#include "files/FileKind.h"
#include "files/ReplacementFile.h"
#include "settings/LargePages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
int OpenForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Reads from `fd` until the end into `text`, which holds room for the size the file had when
// opened; a file that grows meanwhile is followed.
bool ReadToEnd(int fd, std::string& text) {
    std::size_t used = 0;
    for (;;) {
        // Only a read of 0 bytes means the end, and a read into no room would return 0 too, so a
        // full buffer must grow first. A file of 100 bytes gets room for 101; if it grows to fill
        // that, the buffer becomes 65536 bytes.
        if (used == text.size())
            text.resize(std::max<std::size_t>(2 * used, 65536));
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    return true;
}

} // namespace

ReadOutcome ReadProfileText(const std::string& path, std::string& text) {
    text.clear();
    FileDescriptor file(OpenForReading(path));
    // ENOTDIR means that a plain file stands where the path needs a folder, so nothing can exist
    // there.
    if (file.Get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadOutcome::Failed;
    // One byte more than the size, so that the end shows without a second buffer.
    const std::size_t size = static_cast<std::size_t>(info.st_size) + 1;
    text.reserve(size);
    // Called before resize, which fills the memory with zeros and so is the first to touch newly
    // reserved pages.
    AskForLargePages(text.data(), text.capacity());
    text.resize(size);
    if (!ReadToEnd(file.Get(), text)) {
        text.clear();
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Read;
}

std::string UnreadableReason(const std::string& path) {
    FileDescriptor file(OpenForReading(path));
    if (file.Get() < 0) {
        // Saved at once, because lstat below may overwrite errno.
        const int error = errno;
        struct stat link {};
        if (error != ENOENT && error != ENOTDIR)
            return SystemErrorText(error);
        // open follows links and lstat does not, so a link found here after ENOENT leads to
        // nothing.
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return "A symbolic link to \"" + FollowLinks(path) + "\", which does not exist";
        return {};
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return SystemErrorText(errno);
    return S_ISREG(info.st_mode) ? std::string() : NotRegularFileReason(info.st_mode);
}

bool MayWrite(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    struct stat info {};
    // lstat looks at the link itself, so a symbolic link gives false, and a missing file counts as
    // writable once its folder has passed.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string& path, const std::vector<std::string_view>& parts) {
    struct stat old {};
    // Any failure but ENOENT ends the call before a replacement is begun.
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    ReplacementFile file(path);
    if (exists)
        file.KeepModeAndOwner(old);
    for (const std::string_view part : parts)
        file.Append(part);
    return file.Commit(ReplacementFile::Flush::ToDisk);
}

} // namespace tessaly
