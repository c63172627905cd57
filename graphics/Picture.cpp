#include "graphics/Picture.h"

#include "errors/Exception.h"
#include "files/ProgramModule.h"
#include "graphics/Bitmap.h"
#include "graphics/Jpeg.h"
#include "graphics/PaintedKinds.h"
#include "graphics/RasterKinds.h"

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

namespace {

template <typename Kind> std::unique_ptr<TGraphic> Make() {
    return std::make_unique<Kind>();
}

template <const char* Kind> std::unique_ptr<TGraphic> MakePainted() {
    return NewPaintedGraphic(Kind);
}

// The picture kinds by extension, in the order the file list offers them.
struct Registered {
    const char* extension;
    std::unique_ptr<TGraphic> (*make)();
};

constexpr Registered kKinds[] = {
    {"jpg", Make<TJPEGImage>},
    {"jpeg", Make<TJPEGImage>},
    {"jpe", Make<TJPEGImage>},
    {"jfif", Make<TJPEGImage>},
    {"bmp", Make<TBitmap>},
    {"dib", Make<TBitmap>},
    {"wmf", MakePainted<kMetafileKind>},
    {"emf", MakePainted<kMetafileKind>},
    {"ico", MakePainted<kIconKind>},
    {"png", Make<TPngImage>},
    {"gif", Make<TGifImage>},
    {"webp", Make<TWebPImage>},
    {"tif", Make<TTiffImage>},
    {"tiff", Make<TTiffImage>},
    {"avif", Make<TAvifImage>},
    {"heic", Make<THeifImage>},
    {"heif", Make<THeifImage>},
    {"jxl", Make<TJxlImage>},
};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::unique_ptr<TGraphic> tessaly::NewGraphicFor(const std::string& path) {
    const std::string extension = FileExtension(path);
    const std::string kind = LowerCase(extension);
    for (const Registered& registered : kKinds)
        if (kind == registered.extension)
            return registered.make();
    throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
}

std::string tessaly::PictureFileMask() {
    std::string mask;
    for (const Registered& registered : kKinds)
        mask += (mask.empty() ? "*." : ";*.") + std::string(registered.extension);
    return mask;
}

std::vector<std::string> tessaly::PictureExtensions() {
    std::vector<std::string> extensions;
    for (const Registered& registered : kKinds)
        extensions.emplace_back(registered.extension);
    return extensions;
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

std::unique_ptr<TGraphic> tessaly::NewPaintedGraphic(const char* kind) {
    TGraphic* graphic = TESSALY_GUI_FUNCTION(tessaly_new_painted_graphic)(kind);
    if (!graphic)
        throw Exception(std::string("Cannot read pictures of the kind \"") + kind + "\"");
    return std::unique_ptr<TGraphic>(graphic);
}
