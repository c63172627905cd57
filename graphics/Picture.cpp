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

private:
    int fd_;
};

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    // Not blocking on a named pipe without a writer; it then reads as empty.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw EFOpenError(path, SystemErrorText(errno));
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw EFOpenError(path, SystemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        throw EFOpenError(path, SystemErrorText(EISDIR));

    // Read straight into the result: a regular file's size is known; anything else grows in
    // steps of 64 KiB, up to the limit.
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    std::size_t expected = 65536;
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        expected = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), kMaxPictureFileSize));
    bytes.resize(expected + 1); // one more byte to see the end without another call
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > kMaxPictureFileSize)
                throw EReadError();
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError();
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > kMaxPictureFileSize)
        throw EReadError();
    bytes.resize(used);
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
