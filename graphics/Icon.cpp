#include "graphics/Icon.h"

#include "errors/Exception.h"

// Placeholder until the reader is written.
void TIcon::LoadFromBytes(std::vector<std::uint8_t>) {
    throw EInvalidGraphic("Icon image is not valid");
}

void TIcon::Draw(QImage&, const QRect&, int) {}
