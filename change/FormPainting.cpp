#include "change/FormPainting.h"

#include "desktop/PhaseTiming.h"
#include "graphics/BmpWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

namespace tessaly {

QRgb FormWindowColour() {
    return QGuiApplication::palette().color(QPalette::Base).rgb();
}

void WritePaintedBitmap(TGraphic* picture, const std::string& file, QSize area, const QRect& rect,
                        int bitsPerPixel, bool halftone, const QRgb* background) {
    QImage bitmap(area, QImage::Format_RGB32);
    if (background)
        bitmap.fill(*background);
    if (picture && !picture->Empty())
        picture->Draw(bitmap, rect, bitsPerPixel);
    MarkPhase("picture drawn");
    WriteBitmapFile(file, bitmap, bitsPerPixel, halftone);
}

} // namespace tessaly
