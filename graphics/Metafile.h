#pragma once
// Placeholder until the reader is written: declares the kind so the holder can make one.

#include "graphics/Graphic.h"

class TMetafile : public TGraphic {
public:
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    int BitsPerPixel() const override { return 0; }
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    void Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) override;
};
