#pragma once
// A Windows bitmap picture (BMP). See BmpReader.h for what is read and what is refused.

#include "graphics/BmpReader.h"
#include "graphics/Graphic.h"
#include "graphics/Stretch.h"

#include <optional>

class TBitmap : public TGraphic {
public:
    int Width() const override { return image_ ? image_->Width() : 0; }
    int Height() const override { return image_ ? image_->Height() : 0; }
    int BitsPerPixel() const override { return image_ ? image_->BitsPerPixel() : 0; }

    // A file of 0 bytes gives an empty picture.
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    // Reads the rows of an uncompressed picture from the file as they are drawn.
    void OpenFrom(std::shared_ptr<const tessaly::PictureFile> file) override;

    // Stretches the picture over `rect` by whole-pixel sampling. On a display of 8 bits per
    // pixel or fewer, a picture deeper than the display is stretched in halftone instead: each
    // destination pixel takes the mean colour of the source pixels it covers, dithered onto
    // the display's palette (Halftone.h).
    bool DrawRows(tessaly::RowTarget& target, const QRect& rect, int displayBitsPerPixel) override;
    bool CoversRect() const override { return image_.has_value(); }

private:
    std::optional<tessaly::BmpImage> image_;
};

namespace tessaly {

// Halftone stretching of any picture given by its rows (see TBitmap::Draw), rows in
// increasing order.
void HalftoneDraw(RowTarget& target, const QRect& rect, int sourceWidth, int sourceHeight,
                  const RowSampler& sampleRow, int displayBitsPerPixel);
inline void HalftoneDraw(QImage& target, const QRect& rect, int sourceWidth, int sourceHeight,
                         const RowSampler& sampleRow, int displayBitsPerPixel) {
    ImageRows rows(target);
    HalftoneDraw(rows, rect, sourceWidth, sourceHeight, sampleRow, displayBitsPerPixel);
}

} // namespace tessaly
