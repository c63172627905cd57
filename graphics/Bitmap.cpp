#include "graphics/Bitmap.h"

#include "errors/Exception.h"

// Placeholder until the reader is written.
void TBitmap::LoadFromBytes(std::vector<std::uint8_t>) {
    throw EInvalidGraphic("Bitmap image is not valid");
}

void TBitmap::Draw(QImage&, const QRect&, int) {}
