#include "FISU/FIS.h"

#include "desktop/PhaseTiming.h"
#include "errors/Exception.h"
#include "graphics/BmpWriter.h"

#include <QGuiApplication>
#include <QPalette>

TFIS::TFIS(Desktop& desktop, std::function<void()> startToolkit)
    : desktop_(desktop), startToolkit_(std::move(startToolkit)) {}

// The client area as the form would paint it: the window colour everywhere, then ImSav's
// picture stretched over it. A picture that fails while drawing (JPEG data the decoder rejects)
// passes its failure out, and the bitmap is dropped.
QImage TFIS::CaptureClientArea(int bitsPerPixel) {
    QImage bitmap(client_, QImage::Format_RGB32);
    const TGraphic* picture = ImSav.Graphic();
    if (!picture || !picture->CoversRect()) {
        // Only the toolkit knows the window colour; a metafile's text needs its fonts.
        startToolkit_();
        bitmap.fill(QGuiApplication::palette().color(QPalette::Base));
    }
    ImSav.Draw(bitmap, QRect(QPoint(0, 0), client_), bitsPerPixel);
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
    ImSav.LoadFromFile(path);
    MarkPhase("picture loaded");

    const std::string file = BitmapPath(desktop_.SystemDirectory());
    {
        // The screen-sized bitmap is let go before the desktop reads the file back.
        const int bitsPerPixel = desktop_.ScreenBitsPerPixel();
        const QImage bitmap = CaptureClientArea(bitsPerPixel);
        MarkPhase("picture drawn");

        const TGraphic* picture = ImSav.Graphic();
        const bool halftone =
            bitsPerPixel <= 8 && picture && picture->BitsPerPixel() > bitsPerPixel;
        WriteBitmapFile(file, bitmap, bitsPerPixel, halftone);
    }
    MarkPhase("bitmap written");
    desktop_.SetDesktopWallpaper(file);
    MarkPhase("desktop wallpaper set");
}

void MakeWallpaper(const std::string& path, Desktop& desktop,
                   const std::function<void()>& startToolkit) {
    TFIS fis(desktop, startToolkit);
    const QSize screen = desktop.ScreenSize();
    fis.SetClientHeight(screen.height());
    fis.SetClientWidth(screen.width());
    fis.SetWallpaper(path);
}
