#pragma once
// PNG pictures through libpng, read a row at a time from the input (interlaced ones after their
// last pass); orientation from the eXIf chunk.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class PngDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "PNG"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
