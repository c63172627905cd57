#pragma once
// The picture kinds read by their own libraries (libpng, giflib, libwebp, libtiff, libavif,
// libheif, libjxl) are a module of their own (graphics/kinds), which the program opens when it
// first meets a picture of one of them: a change at login of a JPEG or a bitmap loads none of those
// libraries, whose loading (libheif's codecs build their tables as it loads) took a third of a
// short run. The tests and fuzzers link the same code into themselves instead.

namespace tessaly {
class RasterDecoder;
}

// The decoder of `kind` ("PNG", "GIF", "WebP", "TIFF", "AVIF", "HEIF", "JPEG XL"), made with new;
// nullptr for a kind the module does not know. The one function the module offers, by this name.
extern "C" tessaly::RasterDecoder* tessaly_new_raster_decoder(const char* kind);
