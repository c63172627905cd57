#include "FISU/FIS.h"

#include "errors/Exception.h"
#include "graphics/BmpWriter.h"
#include "toolkit/PhaseTiming.h"

#include <QPalette>

TFIS::TFIS(QWidget* owner, Desktop& desktop)
    : TForm(owner), ImSav(new TImage(this)), desktop_(desktop) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(536, 348);
    ImSav->SetBounds(0, 0, 536, 348);
    ImSav->SetStretch(true);
}

void TFIS::SetClientHeight(int height) {
    resize(width(), height);
    ImSav->SetBounds(0, 0, width(), height);
}

void TFIS::SetClientWidth(int width) {
    resize(width, height());
    ImSav->SetBounds(0, 0, width, height());
}

// The client area as the form would paint it: the window colour everywhere, then ImSav's
// picture stretched over ImSav's rectangle. A picture that fails while drawing (JPEG data the
// decoder rejects) passes its failure out, and the bitmap is dropped.
QImage TFIS::CaptureClientArea(int bitsPerPixel) {
    QImage bitmap(size(), QImage::Format_RGB32);
    bitmap.fill(palette().color(QPalette::Base));
    ImSav->Picture().Draw(bitmap, ImSav->geometry(), bitsPerPixel);
    return bitmap;
}

namespace {

// The wallpaper bitmap in the data folder. An empty folder name would put it at the root of the
// file system.
std::string BitmapPath(const std::string& folder) {
    if (folder.empty())
        throw EFCreateError("ozri.bmp", "The data folder is not known");
    return folder + "/ozri.bmp";
}

} // namespace

void TFIS::SetWallpaper(const std::string& path) {
    MarkPhase("wallpaper form made");
    ImSav->Picture().LoadFromFile(path);
    MarkPhase("picture loaded");

    const std::string file = BitmapPath(desktop_.SystemDirectory());
    {
        // The screen-sized bitmap is let go before the desktop reads the file back.
        const int bitsPerPixel = desktop_.ScreenBitsPerPixel();
        const QImage bitmap = CaptureClientArea(bitsPerPixel);
        MarkPhase("picture drawn");

        const TGraphic* picture = ImSav->Picture().Graphic();
        const bool halftone =
            bitsPerPixel <= 8 && picture && picture->BitsPerPixel() > bitsPerPixel;
        WriteBitmapFile(file, bitmap, bitsPerPixel, halftone);
    }
    MarkPhase("bitmap written");
    desktop_.SetDesktopWallpaper(file);
    MarkPhase("desktop wallpaper set");
}
