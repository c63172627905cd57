#include "change/FIS.h"

#include "desktop/PhaseTiming.h"
#include "errors/Exception.h"
#include "graphics/BmpWriter.h"
#include "graphics/Placement.h"

#include <QGuiApplication>
#include <QPalette>

using namespace tessaly;

TFIS::TFIS(Desktop& desktop, std::function<void()> startToolkit)
    : ImSav(startToolkit), desktop_(desktop), startToolkit_(std::move(startToolkit)) {}

// The form's window colour, which shows where the picture leaves the client area undrawn. Only
// the toolkit knows it; a metafile's text needs the toolkit's fonts too.
QRgb TFIS::WindowColour() {
    startToolkit_();
    return QGuiApplication::palette().color(QPalette::Base).rgb();
}

// The client area as the form would paint it: the window colour everywhere, then ImSav's
// picture drawn into `rect`. A picture that fails while drawing (JPEG data the decoder rejects)
// passes its failure out, and the bitmap is dropped.
QImage TFIS::CaptureClientArea(const QRect& rect, int bitsPerPixel) {
    QImage bitmap(client_, QImage::Format_RGB32);
    const TGraphic* picture = ImSav.Graphic();
    if (!picture || !picture->CoversRect() || !rect.contains(bitmap.rect()))
        bitmap.fill(WindowColour());
    ImSav.Draw(bitmap, rect, bitsPerPixel);
    return bitmap;
}

namespace {

// Rows of the client area drawn before they are written to the file.
constexpr int kBandRows = 64;

// The wallpaper bitmap in the data folder. An empty folder name would put it at the root of the
// file system.
std::string BitmapPath(const std::string& folder) {
    if (folder.empty())
        throw EFCreateError("ozri.bmp", "The data folder is not known");
    return folder + "/ozri.bmp";
}

} // namespace

void TFIS::SetWallpaper(const std::string& path, Placement placement) {
    MarkPhase("wallpaper form made");
    ImSav.OpenFile(path);
    MarkPhase("picture loaded");

    const std::string file = BitmapPath(desktop_.SystemDirectory());
    const int bitsPerPixel = desktop_.ScreenBitsPerPixel();
    TGraphic* picture = ImSav.Graphic();
    const bool halftone = bitsPerPixel <= 8 && picture && picture->BitsPerPixel() > bitsPerPixel;
    const QRect rect = PictureRect(picture, client_, placement);
    if (!WriteInBands(file, rect, bitsPerPixel, halftone)) {
        // The screen-sized bitmap is let go before the desktop reads the file back.
        const QImage bitmap = CaptureClientArea(rect, bitsPerPixel);
        MarkPhase("picture drawn");
        WriteBitmapFile(file, bitmap, bitsPerPixel, halftone);
    }
    MarkPhase("bitmap written");
    if (!desktop_.SetDesktopWallpaper(file))
        throw EWallpaperRefused(file);
    MarkPhase("desktop wallpaper set");
}

// A picture that covers its rectangle and draws row by row (a bitmap, a JPEG or another raster
// kind: nearly every wallpaper) goes straight into the file a band of rows at a time, never
// held whole; where the rectangle leaves part of the client area uncovered, that part is
// filled with the window colour as the bands pass.
bool TFIS::WriteInBands(const std::string& file, const QRect& rect, int bitsPerPixel,
                        bool halftone) {
    TGraphic* picture = ImSav.Graphic();
    if (!picture || !picture->CoversRect() || client_.isEmpty())
        return false;
    const bool covered = rect.contains(QRect(QPoint(0, 0), client_));
    const QRgb background = covered ? QRgb{0} : WindowColour();
    BitmapFileWriter writer(file, client_.width(), client_.height(), bitsPerPixel, halftone);
    BandedRows bands(client_, kBandRows, [&writer](int top, const QImage& band, int rows) {
        writer.WriteRows(top, band, rows);
    });
    if (covered) {
        if (!picture->DrawRows(bands, rect, bitsPerPixel))
            return false;
    } else {
        FilledRows filled(bands, background);
        if (!picture->DrawRows(filled, rect, bitsPerPixel))
            return false;
        filled.FillRest();
    }
    bands.Finish();
    MarkPhase("picture drawn");
    writer.Finish();
    return true;
}

void tessaly::MakeWallpaper(const std::string& path, Placement placement, Desktop& desktop,
                            const std::function<void()>& startToolkit) {
    TFIS fis(desktop, startToolkit);
    const QSize screen = desktop.ScreenSize();
    fis.SetClientHeight(screen.height());
    fis.SetClientWidth(screen.width());
    fis.SetWallpaper(path, placement);
}
