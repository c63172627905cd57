#pragma once
// The rendering form: makes the desktop wallpaper out of one picture file. It has no window and
// needs no widgets: what it would show goes straight into a bitmap of the screen's size and
// depth, written as ozri.bmp in the data folder.

#include "desktop/Desktop.h"
#include "graphics/Picture.h"
#include "settings/SettingsSchema.h"

#include <QRect>
#include <QRgb>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

class TFIS {
public:
    // `desktop` gives the screen's depth, the data folder and the desktop's wallpaper setting.
    // `startToolkit` starts the widget toolkit when it is not running yet: a picture that does
    // not cover the whole client area needs its window colour, and a metafile's text its fonts,
    // also while the picture loads.
    TFIS(tessaly::Desktop& desktop, std::function<void()> startToolkit);

    // The caller sizes the form to the primary screen, height first; ImSav fills the client
    // area.
    void SetClientHeight(int height) { client_.setHeight(height); }
    void SetClientWidth(int width) { client_.setWidth(width); }

    // Loads the picture at `path` into ImSav, draws it placed on the client area as
    // `placement` says (stretched over it by default) as a bitmap of the display's depth,
    // writes it as ozri.bmp in the data folder and makes that the desktop wallpaper. Placed
    // otherwise than stretched, it is also drawn for each other size of monitor that the
    // desktop can show a bitmap of its own on, as ozri-<width>x<height>.bmp beside it. Loading,
    // drawing and writing failures pass out, and so does a data folder that cannot be made
    // (nothing is written then). A desktop that refuses the bitmap throws EWallpaperRefused,
    // after the bitmap file has been written.
    void SetWallpaper(const std::string& path, tessaly::Placement placement = {});

    // The picture, placed on the client area.
    TPicture ImSav;

private:
    void WriteBitmap(const std::string& file, QSize area, tessaly::Placement placement,
                     int bitsPerPixel);
    std::vector<tessaly::MonitorBitmap>
    WriteMonitorBitmaps(const std::string& folder, tessaly::Placement placement, int bitsPerPixel);
    bool WriteInBands(const std::string& file, QSize area, const QRect& rect, int bitsPerPixel,
                      bool halftone);
    QRgb WindowColour();

    tessaly::Desktop& desktop_;
    std::function<void()> startToolkit_;
    QSize client_{536, 348};
};

namespace tessaly {

// What the background run does with each picture of the list: a rendering form of the primary
// screen's size makes it the wallpaper, placed as `placement` says (see TFIS::SetWallpaper).
void MakeWallpaper(const std::string& path, Placement placement, Desktop& desktop,
                   const std::function<void()>& startToolkit);

} // namespace tessaly
