#pragma once
// WebP pictures through libwebp's incremental decoder, rows handed on as they are decoded (and
// costing no memory once handed on); the first frame of an animated one; orientation from the
// EXIF chunk.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class WebPDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "WebP"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
