#pragma once
// The picture holder: loads a file into a new picture of the kind its extension names and
// keeps it, replacing what it held only when loading succeeds.

#include "graphics/Graphic.h"

#include <memory>
#include <string>

class TPicture {
public:
    // Throws EFOpenError when the file cannot be opened or is not a regular file,
    // EInvalidGraphic for an unknown extension, a file longer than kMaxPictureFileSize or
    // contents not valid for the kind, other failures as they come.
    void LoadFromFile(const std::string& path);

    void Assign(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    void Clear() { graphic_.reset(); }

    TGraphic* Graphic() const { return graphic_.get(); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Draws the picture into `rect` (see TGraphic::Draw); an empty holder draws nothing.
    void Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) const;

private:
    std::unique_ptr<TGraphic> graphic_;
};

// The extension of a path: the text after its last "." when that comes after the last "/".
std::string FileExtension(const std::string& path);

// A new, empty picture of the kind the path's extension names (letter case ignored):
// bmp, wmf, emf, ico, jpg, jpeg. Throws EInvalidGraphic "Unknown picture file extension (.%s)".
std::unique_ptr<TGraphic> NewGraphicFor(const std::string& path);

// The largest picture file read: room for the largest bitmap accepted (2^28 pixels of 32 bits)
// and its headers.
inline constexpr std::size_t kMaxPictureFileSize = (std::size_t{1} << 30) + (std::size_t{1} << 20);

// Reads a whole picture file. Throws EFOpenError when it cannot be opened or is not a regular
// file (a named pipe, a device, a folder: nothing that could block or never end),
// EInvalidGraphic when it is longer than kMaxPictureFileSize (found before anything is read),
// EReadError when reading fails.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
