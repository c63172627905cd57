#pragma once
// A JPEG picture. Loading keeps the file's bytes (or, opened from a file, the open file) and
// reads only the header (size, colour kind); the image data is decoded when the picture is drawn,
// by libjpeg, at full size with smooth upsampling.
//
// Colours: 24-bit RGB; CMYK files (with or without the inversion that files carrying an Adobe
// marker use) are converted to RGB by multiplying the light each ink lets through. Grey-scale
// pictures, and any picture drawn for a display of 8 bits per pixel or fewer, go through
// libjpeg's one-pass quantiser: at most 236 grey levels, or a colour cube of at most 236
// colours, Floyd-Steinberg dithered.
//
// A picture whose EXIF segment says it was taken turned is drawn turned back: its Width and
// Height are the upright ones, and it is decoded afresh at each Draw, its rows gathered for the
// destination as RasterRowSampler does (never kept decoded).
//
// Drawing samples whole pixels (SampleMap on each axis). By default the picture is decoded
// afresh at each Draw, each row going straight into the destination rows that take it, so a
// picture drawn once (the wallpaper) never holds more than one decoded row. A holder that draws
// the same picture many times (a preview, a viewer) can ask to keep the decoded picture instead.
//
// Failures: LoadFromBytes throws EJPEG (an EInvalidGraphic) for data that is not a JPEG or whose
// header is broken, empty data included, and for a progressive or grey-scale file too small for
// the size it declares (see ReadJpegHeader). A file with a sound header and bad image data
// fails at its first Draw with EJPEG, as does a colour file too small for its size drawn for a
// display of 8 bits per pixel or fewer; that Draw and every later one show the rows decoded
// before the failure, the rest black, and later Draws do not throw. Data that merely ends early
// is drawn as far as it goes, mid-grey below, without a failure; in full colour the rows below
// cost next to nothing.

#include "graphics/Graphic.h"
#include "graphics/JpegDecoder.h"

#include <optional>

namespace tessaly {
class JpegRowSampler;
}

class TJPEGImage : public TGraphic {
public:
    // The upright size: a picture whose EXIF orientation turns it by a quarter has its width
    // and height exchanged.
    int Width() const override;
    int Height() const override;
    // 8 for a grey-scale picture, 24 otherwise (0 before anything is loaded).
    int BitsPerPixel() const override;
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    // Reads only the header; each Draw decodes from the file, whose bytes are never held. A
    // failure to read the file is thrown by the Draw that meets it (EReadError).
    void OpenFrom(std::shared_ptr<const tessaly::PictureFile> file) override;
    bool DrawRows(tessaly::RowTarget& target, const QRect& rect, int displayBitsPerPixel) override;
    bool CoversRect() const override { return loaded_; }

    // Keep the decoded picture after the first Draw (at 1 byte a pixel when quantised, 3 for
    // colour, 4 for CMYK), so later Draws only sample it; a picture that would take more than
    // 1 GiB is streamed all the same. Off by default. Turning it off frees what was kept.
    void SetKeepDecoded(bool keep);
    bool KeepDecoded() const { return keepDecoded_; }

private:
    // The decoded picture, kept on request.
    struct KeptPicture {
        bool quantised = false;
        tessaly::JpegOutput output;
        std::vector<std::uint8_t> pixels;
        int rows = 0; // rows decoded before the end or a failure
    };

    void Stream(tessaly::JpegRowSampler& sampler, bool quantise);
    void StreamTurned(tessaly::RowTarget& target, const QRect& rect, bool quantise);
    void DrawKept(tessaly::JpegRowSampler& sampler, bool quantise);
    int KeptBytesPerPixel(bool quantise) const;
    // Throws EJPEG (EReadError when reading the file failed) for the picture's first failure only.
    void Report(const tessaly::JpegResult& result);

    // Where the JPEG is read from: its bytes, or the open file.
    tessaly::JpegInput Input() const;
    void ReadHeader(const tessaly::JpegInput& input);

    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<const tessaly::PictureFile> file_;
    tessaly::JpegHeader header_;
    bool loaded_ = false;
    bool failed_ = false;
    bool keepDecoded_ = false;
    std::optional<KeptPicture> decoded_;
};
