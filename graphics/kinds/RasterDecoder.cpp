#include "graphics/RasterDecoder.h"

#include "errors/Exception.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

bool RasterSizeAllowed(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxRasterSide && height <= kMaxRasterSide &&
           width * height <= kMaxRasterPixels;
}

std::uint64_t RasterInput::Size() const {
    return bytes_ ? bytes_->size() : file_->Size();
}

std::size_t RasterInput::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const {
    if (file_)
        return file_->ReadAt(offset, out, size);
    if (size == 0 || offset >= bytes_->size())
        return 0;
    const std::size_t count =
        std::min<std::size_t>(size, bytes_->size() - static_cast<std::size_t>(offset));
    std::memcpy(out, bytes_->data() + offset, count);
    return count;
}

const std::vector<std::uint8_t>& RasterInput::All(std::vector<std::uint8_t>& storage) const {
    if (bytes_)
        return *bytes_;
    storage = file_->ReadAll();
    return storage;
}

void RasterDecoder::InvalidImage() const {
    throw EInvalidGraphic(std::string(Kind()) + " image is not valid");
}

} // namespace tessaly
