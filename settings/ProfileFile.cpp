#include "settings/ProfileFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// Link chains longer than this are taken as loops, as the system does.
constexpr int MaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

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
    // Closes now, reporting whether the close succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace

ReadOutcome ReadProfileText(const std::string& path, std::string& text) {
    text.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; what is no regular file
    // is not read at all.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadOutcome::Failed;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got == 0)
            return ReadOutcome::Read;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            text.clear();
            return ReadOutcome::Failed;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
            return current;
        std::string next(target, static_cast<std::size_t>(length));
        if (!next.empty() && next.front() != '/' && current.find('/') != std::string::npos)
            next = FolderOf(current) + "/" + next;
        current = next;
    }
    return current;
}

bool MayWrite(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::access(path.c_str(), W_OK) == 0;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    // The new text goes into an unnamed temporary file beside the old one (nothing is left
    // behind when the process is killed), which is flushed to the disk and then takes the old
    // one's place in one step: a reader sees the old file or the new one, never a mixture.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a write that stops part-way (a full disk, a file-size limit) shows
    // here rather than being lost in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (exists) {
        // Only a privileged process may give a file away, so a refusal here is not a failure.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(file.handle(), old.st_uid, old.st_gid);
        if (::fchmod(file.handle(), old.st_mode & 07777) != 0) {
            file.cancelWriting();
            return false;
        }
    }
    const qint64 size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace tessaly
