// Loads any bytes as an AVIF file and draws what loads (see RasterFuzz.h).
#include "fuzz/RasterFuzz.h"
#include "graphics/AvifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tessaly::FuzzRasterKind<TAvifImage>(data, size);
}
