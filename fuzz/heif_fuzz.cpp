// Loads any bytes as a HEIF file and draws what loads (see RasterFuzz.h).
#include "fuzz/RasterFuzz.h"
#include "graphics/HeifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return tessaly::FuzzRasterKind<THeifImage>(data, size);
}
