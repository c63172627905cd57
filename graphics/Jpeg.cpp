#include "graphics/Jpeg.h"

#include "errors/Exception.h"

// Placeholder until the reader is written.
void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t>) {
    throw EInvalidGraphic("JPEG error #1");
}

void TJPEGImage::Draw(QImage&, const QRect&, int) {}
