#include "graphics/Picture.h"

#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Icon.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

std::string FileExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

std::unique_ptr<TGraphic> NewGraphicFor(const std::string& path) {
    const std::string extension = FileExtension(path);
    std::string kind = extension;
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (kind == "bmp")
        return std::make_unique<TBitmap>();
    if (kind == "wmf" || kind == "emf")
        return std::make_unique<TMetafile>();
    if (kind == "ico")
        return std::make_unique<TIcon>();
    if (kind == "jpg" || kind == "jpeg")
        return std::make_unique<TJPEGImage>();
    throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
}

namespace {

// Closes a file descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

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

// Opens a picture file for reading: only a regular file is accepted. A named pipe is opened
// without waiting for a writer, then refused like a device.
int OpenRegularFile(const std::string& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError(path, SystemErrorText(errno));
    FileDescriptor file(fd);
    if (::fstat(fd, &info) != 0)
        throw EFOpenError(path, SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        throw EFOpenError(path, NotRegularFileReason(info.st_mode));
    // Reads of a regular file wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw EFOpenError(path, SystemErrorText(errno));
    return file.Release();
}

// A file longer than any picture read is not a valid picture.
[[noreturn]] void ThrowTooLarge(const std::string& path, std::uint64_t size) {
    throw EInvalidGraphic("Picture file \"" + path + "\" is too large (" + std::to_string(size) +
                          " bytes; the limit is " + std::to_string(kMaxPictureFileSize) + ")");
}

// Reads until the end of the file into `bytes`, which holds room for the size the file had
// when opened; a file that grows meanwhile is followed up to the limit.
void ReadToEnd(int fd, const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > kMaxPictureFileSize)
                ThrowTooLarge(path, used);
            bytes.resize(std::min(std::max(used * 2, std::size_t{65536}), kMaxPictureFileSize + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError();
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > kMaxPictureFileSize)
        ThrowTooLarge(path, used);
    bytes.resize(used);
}

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    struct stat info {};
    FileDescriptor file(OpenRegularFile(path, info));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > kMaxPictureFileSize)
        ThrowTooLarge(path, size);
    // One byte more than the size, to see the end without another round.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
    ReadToEnd(file.get(), path, bytes);
    return bytes;
}

void TPicture::LoadFromFile(const std::string& path) {
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(path);
    graphic->LoadFromBytes(ReadWholeFile(path));
    graphic_ = std::move(graphic);
}

void TPicture::Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) const {
    if (graphic_ && !graphic_->Empty())
        graphic_->Draw(target, rect, displayBitsPerPixel);
}
