#include "graphics/Metafile.h"

#include "errors/Exception.h"

// Placeholder until the reader is written.
void TMetafile::LoadFromBytes(std::vector<std::uint8_t>) {
    throw EInvalidGraphic("Metafile is not valid");
}

void TMetafile::Draw(QImage&, const QRect&, int) {}
