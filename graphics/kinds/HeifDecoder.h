#pragma once
// HEIF and HEIC pictures through libheif: the primary image, decoded whole, turned and mirrored by
// libheif as its irot and imir properties say, its rows made from libheif's planes one at a time
// (HeifRows).

#include "graphics/RasterDecoder.h"

namespace tessaly {

class HeifDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "HEIF"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
