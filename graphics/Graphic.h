#pragma once
// One picture of a kind (bitmap, JPEG, metafile, icon), read from a file's contents and drawn
// into a rectangle of a 32-bit image, or row by row into any target of 32-bit rows.
//
// The program's change at login draws rows only, and links nothing of Qt's GUI library: Draw,
// which paints into a QImage, is built with the windows' half (the library tessaly_painting,
// graphics/GraphicDrawing.cpp), and so are the kinds that only paint (TPaintedGraphic: metafiles,
// icons).

#include "graphics/PictureFile.h"
#include "graphics/RowTarget.h"

#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Starts the widget toolkit when it is not running yet, so that its fonts, palette and screen
// can be used.
using GuiStarter = std::function<void()>;

class QImage;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // How the picture gets the toolkit's fonts when it first reaches for them (a metafile's
    // text, measured while it loads or drawn). Set before loading; without it, text is measured
    // and drawn only when the toolkit runs already, and left out otherwise.
    void SetGuiStarter(GuiStarter startGui) { startGui_ = std::move(startGui); }

    // Size in pixels: a bitmap's or JPEG's own size, a metafile's frame in screen pixels at
    // 96 dots per inch, an icon's image size. 0 × 0 for an empty picture.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }

    // Colour depth of the picture's pixels (1 to 32); 0 for a metafile, which has none. A
    // display of 8 bits per pixel or fewer dithers pictures deeper than itself.
    virtual int BitsPerPixel() const = 0;

    // Reads the picture from the whole contents of its file. Throws EInvalidGraphic when the
    // contents are not a valid picture of the kind, EReadError when they end inside headers.
    virtual void LoadFromBytes(std::vector<std::uint8_t> bytes) = 0;
    // Reads the picture from an open file, with LoadFromBytes's failures. This reads the whole
    // file and loads it; a kind that can read its pixels from the file when they are drawn
    // keeps the file instead of its bytes.
    virtual void OpenFrom(std::shared_ptr<const tessaly::PictureFile> file);

    // Draws the picture into `rect` of `target` (QImage::Format_RGB32 or
    // Format_ARGB32_Premultiplied): bitmaps and JPEGs stretched by whole-pixel sampling, each
    // axis on its own; metafiles played with their frame mapped onto the rectangle; icons
    // unscaled at its top-left corner. Whatever the picture leaves undrawn keeps its colour.
    // `displayBitsPerPixel` is the depth of the display the result is meant for. A kind that
    // draws rows draws them straight into a target of 32-bit pixels, through a premultiplied
    // copy of the visible part into any other (a picture that covers its rectangle also
    // straight into ARGB32, whose pixels it only replaces); a painted kind paints.
    void Draw(QImage& target, const QRect& rect, int displayBitsPerPixel);

    // Draws as Draw does into a target handed out row by row, rows in increasing order (a
    // bitmap, a JPEG or another raster kind, which need no image of the whole target); false,
    // with nothing drawn, for a kind that only paints into an image.
    virtual bool DrawRows(tessaly::RowTarget& target, const QRect& rect, int displayBitsPerPixel) {
        (void)target;
        (void)rect;
        (void)displayBitsPerPixel;
        return false;
    }

    // True when Draw sets every pixel of its rectangle, so that what was there before does not
    // matter (a loaded bitmap or JPEG; not a metafile, an icon or an empty picture).
    virtual bool CoversRect() const { return false; }

    // True for a kind that is always drawn at its own size at the rectangle's top-left corner
    // (an icon), which a placement does not move.
    virtual bool KeepsItsSize() const { return false; }

protected:
    const GuiStarter& StartGui() const { return startGui_; }

private:
    void DrawThroughRows(QImage& target, const QRect& rect, int displayBitsPerPixel);

    GuiStarter startGui_;
};
