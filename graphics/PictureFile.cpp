#include "graphics/PictureFile.h"

#include "errors/Exception.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

// Why a file that is not a regular one cannot be opened as a picture: reading a named pipe
// waits for its writer, and a device can be endless.
std::string NotRegularFileReason(mode_t mode) {
    if (S_ISDIR(mode))
        return SystemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return "Not a regular file but a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "Not a regular file but a device";
    if (S_ISSOCK(mode))
        return "Not a regular file but a socket";
    return "Not a regular file";
}

// Throws EFOpenError with the reason unless `fd` is an open regular file; its size when it is.
std::uint64_t CheckRegularFile(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw EFOpenError(path, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        throw EFOpenError(path, NotRegularFileReason(info.st_mode));
    // Reads of a regular file wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw EFOpenError(path, SystemErrorText(errno));
    return static_cast<std::uint64_t>(info.st_size);
}

// A file longer than any picture read is not a valid picture.
[[noreturn]] void ThrowTooLarge(const std::string& path, std::uint64_t size) {
    throw EInvalidGraphic("Picture file \"" + path + "\" is too large (" + std::to_string(size) +
                          " bytes; the limit is " + std::to_string(kMaxPictureFileSize) + ")");
}

// Reads up to `size` bytes at `offset`: fewer only where the file ends. Throws EReadError.
std::size_t ReadSpan(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError();
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Reads from the start until the end of the file into `bytes`, which holds room for the size the
// file had when opened; a file that grows meanwhile is followed up to the limit.
void ReadToEnd(int fd, const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > kMaxPictureFileSize)
                ThrowTooLarge(path, used);
            bytes.resize(std::min(std::max(used * 2, std::size_t{65536}), kMaxPictureFileSize + 1));
        }
        const std::size_t got = ReadSpan(fd, used, bytes.data() + used, bytes.size() - used);
        used += got;
        if (used < bytes.size())
            break; // the end of the file
    }
    if (used > kMaxPictureFileSize)
        ThrowTooLarge(path, used);
    bytes.resize(used);
}

} // namespace

PictureFile::PictureFile(const std::string& path) : path_(path) {
    // A named pipe is opened without waiting for a writer, then refused like a device.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw EFOpenError(path, SystemErrorText(errno));
    try {
        size_ = CheckRegularFile(fd_, path);
        if (size_ > kMaxPictureFileSize)
            ThrowTooLarge(path, size_);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

PictureFile::~PictureFile() {
    ::close(fd_);
}

std::vector<std::uint8_t> PictureFile::ReadAll() const {
    // One byte more than the size, to see the end without another round.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_) + 1);
    ReadToEnd(fd_, path_, bytes);
    return bytes;
}

std::size_t PictureFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
    return ReadSpan(fd_, offset, out, size);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    return PictureFile(path).ReadAll();
}

} // namespace tessaly
