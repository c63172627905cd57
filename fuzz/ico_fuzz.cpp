// Loads any bytes as an icon file and draws what loads at two display depths.
#include "errors/Exception.h"
#include "graphics/Icon.h"

#include <cstddef>
#include <cstdint>

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TIcon icon;
    try {
        icon.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(0);
    icon.Draw(target, QRect(-5, 3, 30, 50), 32);
    icon.Draw(target, target.rect(), 4);
    return 0;
}
