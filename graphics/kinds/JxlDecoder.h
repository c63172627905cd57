#pragma once
// JPEG XL pictures through libjxl, rows handed on from its pixel callback, turned by libjxl as the
// file's orientation says.

#include "graphics/RasterDecoder.h"

namespace tessaly {

class JxlDecoder final : public RasterDecoder {
public:
    const char* Kind() const override { return "JPEG XL"; }
    RasterHeader ReadHeader(const RasterInput& input) const override;
    void Decode(const RasterInput& input, const RasterHeader& header,
                RasterRowSink& sink) const override;
};

} // namespace tessaly
