// Loads any bytes as a PNG picture and draws what loads.
#include "fuzz/RasterFuzz.h"
#include "graphics/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TPngImage picture;
    return FuzzRasterPicture(picture, data, size);
}
