// Loads any bytes as a WebP picture and draws what loads each way the program does.
#include "errors/Exception.h"
#include "fuzz/RasterFuzz.h"
#include "graphics/WebPDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TWebPImage picture;
    try {
        picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    tessaly::fuzz::DrawEachWay(picture);
    return 0;
}
