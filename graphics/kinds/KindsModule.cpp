#include "graphics/KindsModule.h"

#include "graphics/kinds/AvifDecoder.h"
#include "graphics/kinds/GifDecoder.h"
#include "graphics/kinds/HeifDecoder.h"
#include "graphics/kinds/JxlDecoder.h"
#include "graphics/kinds/PngDecoder.h"
#include "graphics/kinds/TiffDecoder.h"
#include "graphics/kinds/WebPDecoder.h"

#include <cstring>
#include <memory>

using namespace tessaly;

namespace {

template <class Decoder> RasterDecoder* Made() {
    return new Decoder();
}

const struct {
    const char* kind;
    RasterDecoder* (*make)();
} kDecoders[] = {
    {"PNG", Made<PngDecoder>},     {"GIF", Made<GifDecoder>},   {"WebP", Made<WebPDecoder>},
    {"TIFF", Made<TiffDecoder>},   {"AVIF", Made<AvifDecoder>}, {"HEIF", Made<HeifDecoder>},
    {"JPEG XL", Made<JxlDecoder>},
};

} // namespace

extern "C" RasterDecoder* tessaly_new_raster_decoder(const char* kind) {
    for (const auto& decoder : kDecoders)
        if (std::strcmp(decoder.kind, kind) == 0)
            return decoder.make();
    return nullptr;
}
