#include "graphics/Picture.h"

#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Icon.h"
#include "graphics/Jpeg.h"
#include "graphics/Metafile.h"

#include <algorithm>
#include <cctype>

using namespace tessaly;

std::string tessaly::FileExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

std::unique_ptr<TGraphic> tessaly::NewGraphicFor(const std::string& path) {
    const std::string extension = FileExtension(path);
    std::string kind = extension;
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (kind == "bmp")
        return std::make_unique<TBitmap>();
    if (kind == "wmf" || kind == "emf")
        return std::make_unique<TMetafile>();
    if (kind == "ico")
        return std::make_unique<TIcon>();
    if (kind == "jpg" || kind == "jpeg")
        return std::make_unique<TJPEGImage>();
    throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
}

std::unique_ptr<TGraphic> TPicture::NewGraphic(const std::string& path) const {
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(path);
    graphic->SetGuiStarter(startGui_);
    return graphic;
}

void TPicture::LoadFromFile(const std::string& path) {
    std::unique_ptr<TGraphic> graphic = NewGraphic(path);
    graphic->LoadFromBytes(ReadWholeFile(path));
    graphic_ = std::move(graphic);
}

void TPicture::OpenFile(const std::string& path) {
    std::unique_ptr<TGraphic> graphic = NewGraphic(path);
    graphic->OpenFrom(std::make_shared<const PictureFile>(path));
    graphic_ = std::move(graphic);
}

void TPicture::Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) const {
    if (graphic_ && !graphic_->Empty())
        graphic_->Draw(target, rect, displayBitsPerPixel);
}
