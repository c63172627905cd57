/*
 * Opens a picture by handing the file's whole contents to the virtual LoadFromBytes.
 */
#include "graphics/Graphic.h"

using namespace tessaly;

void TGraphic::OpenFrom(std::shared_ptr<const PictureFile> file) {
    LoadFromBytes(file->ReadAll());
}
