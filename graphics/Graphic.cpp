#include "graphics/Graphic.h"

#include <QPainter>

using namespace tessaly;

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
    DrawRows(rows, rect.translated(-visible.topLeft()), displayBitsPerPixel);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(visible.topLeft(), part);
}

void TGraphic::OpenFrom(std::shared_ptr<const PictureFile> file) {
    LoadFromBytes(file->ReadAll());
}
