// Loads any bytes as a WebP picture and draws what loads each way the program does.
#include "fuzz/RasterFuzz.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/WebPDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TWebPImage picture;
    return tessaly::fuzz::LoadAndDraw(picture, data, size);
}
