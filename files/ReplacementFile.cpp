#include "files/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// Link chains longer than this are taken as loops, as the system does.
constexpr int MaxLinkHops = 40;

// Parts smaller than this are gathered before they are written.
constexpr std::size_t GatherSize = 64 * 1024;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Calls `make` with `target`.tmp<pid>-<n> for n = 0, 1, ... until it succeeds or fails for
// another reason than a name in use. The name made, or empty with errno telling why.
template <typename Make> std::string MakeUniqueName(const std::string& target, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (make(name))
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The process number of a temporary file's name "<base>.tmp<pid>-<n>", or 0 when the name is
// not of that form.
pid_t TemporaryOwner(std::string_view name, std::string_view base) {
    const std::string_view marker = ".tmp";
    if (name.size() <= base.size() + marker.size() || name.substr(0, base.size()) != base ||
        name.substr(base.size(), marker.size()) != marker)
        return 0;
    name.remove_prefix(base.size() + marker.size());
    long long pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid <= INT_MAX; ++i)
        pid = pid * 10 + (name[i] - '0');
    if (i == 0 || pid <= 0 || pid > INT_MAX || i + 1 >= name.size() || name[i] != '-')
        return 0;
    for (++i; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// An unnamed file can be given a name only through /proc.
bool UnnamedFilesCanBeNamed() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
    RemoveLeftoverTemporaries(target_);
    if (UnnamedFilesCanBeNamed()) {
        fd_ = ::open(FolderOf(target_).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        // Without support for unnamed files the call fails with one of these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            Fail(Step::Create, errno);
            return;
        }
    }
    name_ = MakeUniqueName(target_, [this](const std::string& name) {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ >= 0;
    });
    if (fd_ < 0)
        Fail(Step::Create, errno);
}

ReplacementFile::~ReplacementFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!name_.empty() && !committed_)
        ::unlink(name_.c_str());
}

bool ReplacementFile::Fail(Step step, int error) {
    if (failure_ == 0) {
        failure_ = error != 0 ? error : EIO;
        failedStep_ = step;
    }
    return false;
}

bool ReplacementFile::KeepModeAndOwner(const struct stat& old) {
    if (failure_ != 0)
        return false;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd_, old.st_uid, old.st_gid);
    return ::fchmod(fd_, old.st_mode & 07777) == 0 || Fail(Step::Create, errno);
}

void ReplacementFile::Reserve(std::uint64_t size) {
    if (failure_ == 0 && size > 0)
        static_cast<void>(::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)));
}

bool ReplacementFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (failure_ != 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail(Step::Write, errno);
        if (written == 0)
            return Fail(Step::Write, ENOSPC);
        bytes += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacementFile::WriteGathered() {
    if (gathered_.empty())
        return failure_ == 0;
    const bool written = WriteAt(appended_, gathered_.data(), gathered_.size());
    appended_ += gathered_.size();
    gathered_.clear();
    return written;
}

bool ReplacementFile::Append(std::string_view bytes) {
    if (bytes.size() < GatherSize) {
        gathered_ += bytes;
        return gathered_.size() < GatherSize ? failure_ == 0 : WriteGathered();
    }
    if (!WriteGathered())
        return false;
    const bool written = WriteAt(appended_, bytes.data(), bytes.size());
    appended_ += bytes.size();
    return written;
}

void ReplacementFile::GiveName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    name_ = MakeUniqueName(target_, [&self](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    if (name_.empty())
        Fail(Step::Replace, errno);
}

bool ReplacementFile::Commit(Flush flush) {
    if (!WriteGathered())
        return false;
    if (flush == Flush::ToDisk && ::fsync(fd_) != 0)
        return Fail(Step::Write, errno);
    if (name_.empty())
        GiveName();
    if (failure_ != 0)
        return false;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail(Step::Write, errno);
    if (::rename(name_.c_str(), target_.c_str()) != 0)
        return Fail(Step::Replace, errno);
    committed_ = true;
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

void RemoveLeftoverTemporaries(const std::string& target) {
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    const std::string base = BaseName(target);
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        if (owner == 0 || owner == ::getpid() || ProcessRuns(owner))
            continue;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && info.st_uid == ::geteuid())
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(entries);
}

int ReplaceSymbolicLink(const std::string& path, const std::string& target) {
    std::string current(target.size() + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), current.data(), current.size());
    if (length >= 0 && static_cast<std::size_t>(length) == target.size() &&
        current.compare(0, target.size(), target) == 0)
        return 0;
    RemoveLeftoverTemporaries(path);
    const std::string name = MakeUniqueName(path, [&](const std::string& candidate) {
        return ::symlink(target.c_str(), candidate.c_str()) == 0;
    });
    if (name.empty())
        return errno != 0 ? errno : EEXIST;
    if (::rename(name.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return error;
    }
    return 0;
}

} // namespace tessaly
