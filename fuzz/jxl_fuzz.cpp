// Loads any bytes as a JPEG XL picture and draws what loads each way the program does.
#include "fuzz/RasterFuzz.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/JxlDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TJxlImage picture;
    return tessaly::fuzz::LoadAndDraw(picture, data, size);
}
