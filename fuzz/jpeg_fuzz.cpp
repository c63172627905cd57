// Feeds arbitrary bytes to the JPEG reader: loading, then drawing into a small image at full
// colour and for an 8-bit display, stretched differently on each axis.

#include "errors/Exception.h"
#include "graphics/Jpeg.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TJPEGImage picture;
    try {
        picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    // Decoding time grows with the pixel count (headers may claim up to 65,500 × 65,500) and
    // the fuzzer has nothing to learn from hours of zeros: draw only pictures of up to 65,536
    // pixels, whose decoding takes a millisecond and no large buffers.
    if (static_cast<std::int64_t>(picture.Width()) * picture.Height() > (1 << 16))
        return 0;
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(0);
    for (int display : {32, 8}) {
        try {
            picture.Draw(target, QRect(-3, 2, 45, 17), display);
        } catch (const Exception&) {
        }
    }
    return 0;
}
