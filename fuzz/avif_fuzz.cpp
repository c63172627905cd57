// Loads any bytes as an AVIF picture and draws what loads each way the program does.
#include "fuzz/RasterFuzz.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/AvifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TAvifImage picture;
    return tessaly::fuzz::LoadAndDraw(picture, data, size);
}
