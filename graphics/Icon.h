#pragma once
// A Windows icon picture (ICO).
//
// An icon file holds several images; the one drawn is picked for a 32 × 32 icon and the
// display's depth: among the images whose size is closest to 32 × 32 (least |w - 32| +
// |h - 32|), the deepest one not deeper than the display, or the shallowest when all are
// deeper. Images are stored as bitmaps (1, 4, 8, 24 or 32 bits, with a 1-bit AND mask) or as
// PNG pictures.
//
// Drawing is unscaled at the rectangle's top-left corner, clipped to the rectangle and the
// target. Images without alpha combine with the target as the mask says: where the mask bit is
// 1 the target colour is kept, XORed with the image colour (0 keeps it as it is); where it is 0
// the image colour replaces it. 32-bit images with alpha, and PNG images, are blended by alpha.
//
// Images that cannot be decoded are passed over, the closest size first; at most 64 images are
// decoded, and one of each depth is kept.
//
// "Icon image is not valid" (EInvalidGraphic): reserved field not 0, type not 1, no images, an
// image outside the file, or no image that can be decoded; images wider or higher than
// kMaxIconSide are not decoded. A file that ends inside its directory fails with "Stream
// read error" (EReadError).

#include "graphics/PaintedGraphic.h"

namespace tessaly {
inline constexpr int kMaxIconSide = 1024;
} // namespace tessaly

class TIcon : public TPaintedGraphic {
public:
    int Width() const override;
    int Height() const override;
    int BitsPerPixel() const override;
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    void Paint(QImage& target, const QRect& rect, int displayBitsPerPixel) override;
    bool KeepsItsSize() const override { return true; }

    // One decoded image of the file.
    struct TImage {
        int bitsPerPixel = 0;
        bool alpha = false;                // colour is ARGB32, blended by alpha
        QImage colour;                     // Format_ARGB32 (alpha images) or Format_RGB32
        std::vector<std::uint8_t> andMask; // one byte per pixel, 1 = keep the target
    };

    // The image picked for a display of `displayBitsPerPixel`; null for an empty icon.
    const TImage* Pick(int displayBitsPerPixel) const;

private:
    std::vector<TImage> images_; // all of the closest size to 32 × 32
};
