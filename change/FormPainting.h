#pragma once
// What the rendering form (FIS.h) needs of the widget toolkit: its window colour, and a picture
// that only paints (a metafile, an icon) painted into the wallpaper bitmap. Both are the
// windows' half of the program's (libtessaly-gui.so), which offers these functions
// (gui/GuiModule.cpp); the toolkit runs already when they are called.

#include "graphics/Graphic.h"

#include <QRect>
#include <QRgb>
#include <QSize>

#include <string>

// The window colour of the toolkit's palette.
extern "C" QRgb tessaly_form_window_colour() __attribute__((weak));

// Paints `picture` (none: nothing) into `rect` of a bitmap of `area`, on `background` where it is
// given, and writes it to `file` at `bitsPerPixel` as WriteBitmapFile does (BmpWriter.h), with
// its failures. A picture that fails while drawing passes its failure out, and nothing is
// written.
extern "C" void tessaly_write_painted_bitmap(TGraphic* picture, const std::string& file, QSize area,
                                             const QRect& rect, int bitsPerPixel, bool halftone,
                                             const QRgb* background) __attribute__((weak));

namespace tessaly {

// The same, as the windows' half defines them.
QRgb FormWindowColour();
void WritePaintedBitmap(TGraphic* picture, const std::string& file, QSize area, const QRect& rect,
                        int bitsPerPixel, bool halftone, const QRgb* background);

} // namespace tessaly
