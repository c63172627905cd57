// Drawing a picture into a QImage, which only the windows' half of the program does.

#include "graphics/Graphic.h"
#include "graphics/PaintedGraphic.h"
#include "graphics/Picture.h"

#include <QPainter>

using namespace tessaly;

// Draws a graphic into a QImage: a painted one through its own Paint, another through DrawRows,
// which fills the image's rows. DrawRows gets the target itself only in the formats
// DrawThroughRows lets through; for others it works on a converted copy of the visible part, which
// is then put back.
void TGraphic::Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) {
    if (auto* painted = dynamic_cast<TPaintedGraphic*>(this))
        painted->Paint(target, rect, displayBitsPerPixel);
    else
        DrawThroughRows(target, rect, displayBitsPerPixel);
}

void TGraphic::DrawThroughRows(QImage& target, const QRect& rect, int displayBitsPerPixel) {
    const QImage::Format format = target.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ||
        (format == QImage::Format_ARGB32 && CoversRect())) {
        ImageRows rows(target);
        DrawRows(rows, rect, displayBitsPerPixel);
        return;
    }
    const QRect visible = rect.intersected(target.rect());
    if (Empty() || visible.isEmpty())
        return;
    QImage part = target.copy(visible).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ImageRows rows(part);
    // The copy starts at visible's corner: with rect at (-10, 5) and visible at (0, 5), rect
    // becomes (-10, 0).
    DrawRows(rows, rect.translated(-visible.topLeft()), displayBitsPerPixel);
    QPainter painter(&target);
    // Source replaces the pixels: the copy already holds the background, which blending would
    // count twice where it is translucent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(visible.topLeft(), part);
}

void TPicture::Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) const {
    if (graphic_ && !graphic_->Empty())
        graphic_->Draw(target, rect, displayBitsPerPixel);
}
