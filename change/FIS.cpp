#include "change/FIS.h"

#include "change/FormPainting.h"
#include "desktop/PhaseTiming.h"
#include "errors/Exception.h"
#include "files/ProgramModule.h"
#include "graphics/BmpWriter.h"
#include "graphics/Placement.h"

#include <algorithm>
#include <filesystem>

using namespace tessaly;

TFIS::TFIS(Desktop& desktop, std::function<void()> startToolkit)
    : ImSav(startToolkit), desktop_(desktop), startToolkit_(std::move(startToolkit)) {}

// The form's window colour, which shows where the picture leaves the client area undrawn. Only
// the toolkit knows it; a metafile's text needs the toolkit's fonts too.
QRgb TFIS::WindowColour() {
    startToolkit_();
    return TESSALY_GUI_FUNCTION(tessaly_form_window_colour)();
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

// Beside it, the bitmap drawn for monitors of another size: ozri-1280x1024.bmp.
const std::string kMonitorBitmapPrefix = "ozri-";
std::string MonitorBitmapPath(const std::string& folder, QSize size) {
    return folder + "/" + kMonitorBitmapPrefix + std::to_string(size.width()) + "x" +
           std::to_string(size.height()) + ".bmp";
}

// Removes the bitmaps drawn for monitors by an earlier run that this run did not draw (a
// monitor unplugged since, or the placement back to stretching).
void RemoveOtherMonitorBitmaps(const std::string& folder, const std::vector<MonitorBitmap>& kept) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string path = entry.path().string();
        if (name.starts_with(kMonitorBitmapPrefix) && name.ends_with(".bmp") &&
            std::none_of(kept.begin(), kept.end(),
                         [&](const MonitorBitmap& bitmap) { return bitmap.path == path; }))
            std::filesystem::remove(entry.path(), error);
    }
}

} // namespace

// Draws ImSav's picture placed on an area of `area` and writes it to `file`.
void TFIS::WriteBitmap(const std::string& file, QSize area, Placement placement, int bitsPerPixel) {
    TGraphic* picture = ImSav.Graphic();
    const bool halftone = bitsPerPixel <= 8 && picture && picture->BitsPerPixel() > bitsPerPixel;
    const QRect rect = PictureRect(picture, area, placement);
    if (WriteInBands(file, area, rect, bitsPerPixel, halftone))
        return;
    // A picture that only paints (a metafile, an icon) is painted by the windows' half, on the
    // window colour where it may leave the area undrawn.
    const bool fill = !picture || !picture->CoversRect() || !rect.contains(QRect(QPoint(), area));
    const QRgb background = fill ? WindowColour() : QRgb{0};
    TESSALY_GUI_FUNCTION(tessaly_write_painted_bitmap)
    (picture, file, area, rect, bitsPerPixel, halftone, fill ? &background : nullptr);
}

// A placement other than stretching is drawn anew for each other size of monitor that can show
// a bitmap of its own: a picture filling a portrait monitor is not the primary's bitmap
// stretched.
std::vector<MonitorBitmap> TFIS::WriteMonitorBitmaps(const std::string& folder, Placement placement,
                                                     int bitsPerPixel) {
    std::vector<MonitorBitmap> bitmaps;
    if (placement != Placement::Stretch)
        for (const QSize size : desktop_.OtherMonitorSizes()) {
            if (size.isEmpty() || size == client_)
                continue;
            bitmaps.push_back({size, MonitorBitmapPath(folder, size)});
            WriteBitmap(bitmaps.back().path, size, placement, bitsPerPixel);
        }
    RemoveOtherMonitorBitmaps(folder, bitmaps);
    return bitmaps;
}

void TFIS::SetWallpaper(const std::string& path, Placement placement) {
    MarkPhase("wallpaper form made");
    ImSav.OpenFile(path);
    MarkPhase("picture loaded");

    const std::string folder = desktop_.SystemDirectory();
    const std::string file = BitmapPath(folder);
    const int bitsPerPixel = desktop_.ScreenBitsPerPixel();
    WriteBitmap(file, client_, placement, bitsPerPixel);
    MarkPhase("bitmap written");
    const std::vector<MonitorBitmap> others = WriteMonitorBitmaps(folder, placement, bitsPerPixel);
    if (!desktop_.SetDesktopWallpaper(file, others))
        throw EWallpaperRefused(file);
    MarkPhase("desktop wallpaper set");
}

// A picture that covers its rectangle and draws row by row (a bitmap, a JPEG or another raster
// kind: nearly every wallpaper) goes straight into the file a band of rows at a time, never
// held whole; where the rectangle leaves part of the client area uncovered, that part is
// filled with the window colour as the bands pass.
bool TFIS::WriteInBands(const std::string& file, QSize area, const QRect& rect, int bitsPerPixel,
                        bool halftone) {
    TGraphic* picture = ImSav.Graphic();
    if (!picture || !picture->CoversRect() || area.isEmpty())
        return false;
    const bool covered = rect.contains(QRect(QPoint(0, 0), area));
    const QRgb background = covered ? QRgb{0} : WindowColour();
    BitmapFileWriter writer(file, area.width(), area.height(), bitsPerPixel, halftone);
    // The screen's own bitmap goes to the desktop too as it is drawn, where the desktop shows it
    // itself.
    const bool toDesktop = area == client_ && desktop_.BeginWallpaperRows(area, bitsPerPixel);
    // The bands go to the file and the desktop on a thread of their own while the next ones are
    // drawn: writing them cost a third of drawing a JPEG of the screen's size.
    BandedRows bands(
        area, kBandRows,
        [&](int top, const PixelBand& band) {
            writer.WriteRows(top, band);
            if (toDesktop)
                desktop_.WallpaperRowsDrawn(top, band.pixels, band.rows, band.stride);
        },
        BandedRows::Passing::InBackground);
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
