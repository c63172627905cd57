#pragma once
// GIF pictures through giflib: the first frame, decoded whole, over the logical screen's
// background.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class GifDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "GIF"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
