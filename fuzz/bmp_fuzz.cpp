// Loads any bytes as a bitmap file and draws what loads, plainly and in halftone.
#include "errors/Exception.h"
#include "graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(0);
    bitmap.Draw(target, QRect(-3, 2, 45, 19), 32);
    bitmap.Draw(target, QRect(5, 5, 3, 200), 16);
    // Halftone reads every source pixel; keep it to pictures of up to 65,536 pixels, so that a
    // few large pictures do not take most of the fuzzer's time.
    if (static_cast<std::int64_t>(bitmap.Width()) * bitmap.Height() <= (1 << 16))
        bitmap.Draw(target, target.rect(), 8);
    return 0;
}
