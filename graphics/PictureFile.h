#pragma once
// A picture file opened for reading: only a regular file of at most kMaxPictureFileSize bytes,
// so that nothing read can block or never end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The largest picture file read: room for the largest bitmap accepted (2^28 pixels of 32 bits)
// and its headers.
inline constexpr std::size_t kMaxPictureFileSize = (std::size_t{1} << 30) + (std::size_t{1} << 20);

class PictureFile {
public:
    // Opens the file without reading it. Throws EFOpenError when it cannot be opened or is not
    // a regular file (a named pipe, a device, a folder), EInvalidGraphic when it is longer than
    // kMaxPictureFileSize.
    explicit PictureFile(const std::string& path);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& Path() const { return path_; }
    int Descriptor() const { return fd_; }
    // The size the file had when it was opened.
    std::uint64_t Size() const { return size_; }

    // The whole file, read from its start to its end (followed up to the limit when it grows
    // meanwhile). Throws EInvalidGraphic when it has grown past the limit, EReadError when
    // reading fails.
    std::vector<std::uint8_t> ReadAll() const;
    // Reads up to `size` bytes at `offset` into `out`: fewer where the file ends. Throws
    // EReadError when reading fails.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Reads a whole picture file: PictureFile(path).ReadAll(), with its failures.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace tessaly
