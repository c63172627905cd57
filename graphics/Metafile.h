#pragma once
// A Windows metafile (with or without placeable header) or an enhanced metafile, played by our
// own player onto a QPainter without antialiasing.
//
// Size: an enhanced metafile's frame (0.01 mm) at 96 pixels per inch; a placeable metafile's
// bounding box divided by its units per inch, times 96. A metafile without placeable header
// takes its frame from its first SetWindowOrg/SetWindowExt records (or, lacking a window
// extent, from the box of what it draws) with one logical unit a pixel.

#include "graphics/PaintedGraphic.h"
#include "graphics/metafile/EmfPlayer.h"
#include "graphics/metafile/WmfPlayer.h"

#include <QRectF>
#include <optional>

class TMetafile : public TPaintedGraphic {
public:
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int BitsPerPixel() const override { return 0; }

    // Throws EInvalidGraphic "Metafile is not valid" when the bytes hold neither kind.
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;

    // Plays the records with the picture frame mapped onto `rect`, clipped to it.
    void Paint(QImage& target, const QRect& rect, int displayBitsPerPixel) override;

    bool Enhanced() const { return emf_.has_value(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::optional<tessaly::WmfHeader> wmf_;
    std::optional<tessaly::EmfHeader> emf_;
    QRectF frame_;       // in device units of the recording device
    QPointF unitsPerMm_; // device units per millimetre
    int width_ = 0;
    int height_ = 0;
};
