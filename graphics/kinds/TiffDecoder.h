#pragma once
// TIFF pictures through libtiff: the first page, a strip (or a row of tiles) at a time; orientation
// from its tag.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class TiffDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "TIFF"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
