#include "graphics/Graphic.h"

void TGraphic::OpenFrom(std::shared_ptr<const TPictureFile> file) {
    LoadFromBytes(file->ReadAll());
}
