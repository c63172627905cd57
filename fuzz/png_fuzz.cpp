// Loads any bytes as a PNG picture and draws what loads each way the program does.
#include "fuzz/RasterFuzz.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPngImage picture;
    return tessaly::fuzz::LoadAndDraw(picture, data, size);
}
