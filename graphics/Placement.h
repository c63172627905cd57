#pragma once
// Where a picture goes on a screen (or any area) by the placement the user chose: the
// rectangle it is drawn into, which may reach past the area (fill, and centre of a picture
// larger than it) and is then cut off by the drawing's clip.

#include "settings/SettingsSchema.h"

#include <QRect>
#include <QSize>

class TGraphic;

namespace tessaly {

// The rectangle for a picture of `picture` pixels on `area`: the whole area to stretch over;
// the picture scaled by one factor to cover the area (fill) or to show whole inside it (fit),
// its scaled sides rounded to whole pixels and at least one; or the picture's own size
// (centre). Centred on the area, half a pixel to the left and up where the difference is odd.
// The whole area for an empty picture or area.
QRect PlacedRect(QSize picture, QSize area, Placement placement);

// The rectangle that `picture` is drawn into on `area`: PlacedRect of its size, except for a
// picture that is always drawn at its own size at the top-left corner (an icon), which gets
// the whole area as ever; the whole area without a picture.
QRect PictureRect(const TGraphic* picture, QSize area, Placement placement);

} // namespace tessaly
