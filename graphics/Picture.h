#pragma once
// The picture holder: loads a file into a new picture of the kind its extension names and
// keeps it, replacing what it held only when loading succeeds.

#include "graphics/Graphic.h"
#include "graphics/PictureFile.h"

#include <memory>
#include <string>
#include <vector>

class TPicture {
public:
    TPicture() = default;
    // `startGui` is handed to every picture the holder loads (see TGraphic::SetGuiStarter).
    explicit TPicture(GuiStarter startGui) : startGui_(std::move(startGui)) {}

    // Throws EFOpenError when the file cannot be opened or is not a regular file,
    // EInvalidGraphic for an unknown extension, a file longer than kMaxPictureFileSize or
    // contents not valid for the kind, other failures as they come.
    void LoadFromFile(const std::string& path);
    // Loads the picture at `path` as LoadFromFile does, with the same failures, for drawing it
    // once: a bitmap or a JPEG keeps the file open and reads its pixels when it is drawn,
    // instead of holding the file's bytes.
    void OpenFile(const std::string& path);

    void Assign(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    void Clear() { graphic_.reset(); }

    TGraphic* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Draws the picture into `rect` (see TGraphic::Draw); an empty holder draws nothing.
    void Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) const;

private:
    std::unique_ptr<TGraphic> NewGraphic(const std::string& path) const;

    GuiStarter startGui_;
    std::unique_ptr<TGraphic> graphic_;
};

namespace tessaly {

// The extension of a path: the text after its last "." when that comes after the last "/".
std::string FileExtension(const std::string& path);

// A new, empty picture of the kind the path's extension names (letter case ignored): JPEG
// (jpg, jpeg, jpe, jfif), bitmap (bmp, dib), metafile (wmf, emf), icon (ico), PNG, GIF, WebP,
// TIFF (tif, tiff), AVIF, HEIF (heic, heif) and JPEG XL (jxl). Throws EInvalidGraphic
// "Unknown picture file extension (.%s)".
std::unique_ptr<TGraphic> NewGraphicFor(const std::string& path);

// Every extension NewGraphicFor knows, in lower case, JPEG's first.
std::vector<std::string> PictureExtensions();
// The file masks of those extensions, as a file list takes them: "*.jpg;*.jpeg;...".
std::string PictureFileMask();

} // namespace tessaly
