#include "graphics/kinds/InputCursor.h"

namespace tessaly {

std::size_t InputCursor::Read(std::uint8_t* out, std::size_t size) noexcept {
    if (size == 0)
        return 0;
    std::size_t got = 0;
    try {
        got = input_->ReadAt(position_, out, size);
    } catch (...) {
        readFailed_ = true;
        return 0;
    }
    position_ += got;
    if (got < size)
        ended_ = true;
    return got;
}

} // namespace tessaly
