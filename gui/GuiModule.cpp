// What the windows' half of the program offers the program (app/ToolkitHalf.h): every function
// by which the change at login and the start reach Qt's GUI library, in one place.

#include "app/ToolkitHalf.h"
#include "app/WindowsHalf.h"
#include "change/FormPainting.h"
#include "desktop/ToolkitDesktop.h"
#include "desktop/wallpaper/ToolkitScreenNames.h"
#include "graphics/Icon.h"
#include "graphics/Metafile.h"
#include "graphics/PaintedKinds.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>

using namespace tessaly;

extern "C" ToolkitHalf* tessaly_new_toolkit_half(const char* argv0) {
    return NewProgramToolkitHalf(argv0).release();
}

extern "C" TGraphic* tessaly_new_painted_graphic(const char* kind) {
    if (std::strcmp(kind, kMetafileKind) == 0)
        return new TMetafile;
    if (std::strcmp(kind, kIconKind) == 0)
        return new TIcon;
    return nullptr;
}

extern "C" QRgb tessaly_form_window_colour() {
    return FormWindowColour();
}

extern "C" void tessaly_write_painted_bitmap(TGraphic* picture, const std::string& file, QSize area,
                                             const QRect& rect, int bitsPerPixel, bool halftone,
                                             const QRgb* background) {
    WritePaintedBitmap(picture, file, area, rect, bitsPerPixel, halftone, background);
}

extern "C" void tessaly_toolkit_screen_names(std::vector<std::string>& names) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* screen : QGuiApplication::screens())
            if (!screen->name().isEmpty())
                names.push_back(screen->name().toStdString());
}

extern "C" void tessaly_toolkit_screen(int* width, int* height, int* depth) {
    const QSize size = QtScreenSize();
    *width = size.width();
    *height = size.height();
    *depth = QtScreenDepth();
}

extern "C" void tessaly_open_url(const char* url) {
    OpenUrlInBrowser(url);
}
