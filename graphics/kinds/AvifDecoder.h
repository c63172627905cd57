#pragma once
// AVIF pictures through libavif: the primary image, decoded whole; orientation from its irot and
// imir properties.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class AvifDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "AVIF"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
