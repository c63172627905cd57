#pragma once
// A picture kind that is painted with QPainter into an image instead of drawn row by row: a
// metafile, an icon. Part of the windows' half of the program (libtessaly-gui.so), which the
// change at login opens when it meets one (graphics/PaintedKinds.h).

#include "graphics/Graphic.h"

class TPaintedGraphic : public TGraphic {
public:
    // Paints the picture into `rect` of `target`, as TGraphic::Draw describes.
    virtual void Paint(QImage& target, const QRect& rect, int displayBitsPerPixel) = 0;
};
