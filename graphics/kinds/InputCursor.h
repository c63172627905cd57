#pragma once
// A read position in a picture's input for the read callbacks of the C libraries (giflib,
// libpng, libtiff, libheif): nothing may leave such a callback by an exception, so a failure to
// read is noted instead, and so is data that ends before what was asked for; the decoder reports
// them once the library has returned.

#include "graphics/RasterDecoder.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

class InputCursor {
public:
    explicit InputCursor(const RasterInput& input) : input_(&input) {}

    // Reads up to `size` bytes at the position into `out` and moves past them. Fewer where the
    // input ends (Ended() then); none when reading fails (ReadFailed() then). Never throws.
    std::size_t Read(std::uint8_t* out, std::size_t size) noexcept;

    std::uint64_t Position() const { return position_; }
    void MoveTo(std::uint64_t position) { position_ = position; }
    std::uint64_t Size() const { return input_->Size(); }
    bool Ended() const { return ended_; }
    // For a library that reads on after the end (libtiff, from one strip to the next).
    void ForgetEnd() { ended_ = false; }
    bool ReadFailed() const { return readFailed_; }

private:
    const RasterInput* input_;
    std::uint64_t position_ = 0;
    bool ended_ = false;
    bool readFailed_ = false;
};

} // namespace tessaly
