// Loads any bytes as a JPEG XL file and draws what loads (see RasterFuzz.h).
#include "fuzz/RasterFuzz.h"
#include "graphics/JxlDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tessaly::FuzzRasterKind<TJxlImage>(data, size);
}
