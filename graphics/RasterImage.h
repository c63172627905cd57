#pragma once
// A picture of a kind that a library decodes into rows (PNG, GIF, WebP, TIFF, AVIF, HEIF,
// JPEG XL; see RasterDecoder.h). Loading reads the header only and keeps the file's bytes, or,
// opened from a file, the open file; every Draw decodes afresh and samples each row as it comes
// (RasterRowSampler), so a picture drawn once (the wallpaper) never holds more than a row of a
// kind read in rows.
//
// The upright picture is drawn: its Width and Height are those of the picture turned as its
// orientation says. Drawing samples whole pixels, each axis on its own, as for bitmaps and
// JPEGs; translucent pixels are composed over what the target holds.
//
// Failures: loading throws the decoder's EInvalidGraphic ("PNG image is not valid") for a file
// that is not a sound picture of its kind, and EReadError when reading fails. Damaged image data
// fails at the first Draw with the same EInvalidGraphic, after drawing the rows decoded before
// the failure (the rest black, or left as they were for a picture with transparency); later
// Draws draw the same and do not throw.

#include "graphics/Graphic.h"
#include "graphics/RasterDecoder.h"

#include <memory>

class TRasterImage : public TGraphic {
public:
    explicit TRasterImage(std::unique_ptr<const tessaly::RasterDecoder> decoder);

    int Width() const override;
    int Height() const override;
    int BitsPerPixel() const override { return loaded_ ? header_.bitsPerPixel : 0; }
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    void OpenFrom(std::shared_ptr<const tessaly::PictureFile> file) override;
    bool DrawRows(tessaly::RowTarget& target, const QRect& rect, int displayBitsPerPixel) override;
    // A picture with transparency leaves what is below it to show through.
    bool CoversRect() const override { return loaded_ && !header_.alpha; }

    const tessaly::RasterHeader& Header() const { return header_; }

private:
    tessaly::RasterInput Input() const;
    void Forget();

    std::unique_ptr<const tessaly::RasterDecoder> decoder_;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<const tessaly::PictureFile> file_;
    tessaly::RasterHeader header_;
    bool loaded_ = false;
    bool failed_ = false;
};
