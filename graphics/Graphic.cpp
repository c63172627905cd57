#include "graphics/Graphic.h"

void TGraphic::OpenFrom(std::shared_ptr<const PictureFile> file) {
    LoadFromBytes(file->ReadAll());
}
