#include "tests/e2e/dialogs/WindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A window that goes away between the calls must give a null picture, not end the test
// process through Xlib's default error handler.
bool failed = false;

int RecordError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

int LowestBit(unsigned long mask) {
    int bit = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit;
}

// One 8-bit channel of a true-colour pixel.
int Channel(unsigned long pixel, unsigned long mask) {
    return static_cast<int>((pixel & mask) >> LowestBit(mask)) & 0xff;
}

} // namespace

QImage GrabWindow(const QString& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return {};
    failed = false;
    const auto previous = XSetErrorHandler(RecordError);
    QImage picture;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, window, &attributes) != 0 && !failed &&
        attributes.map_state == IsViewable) {
        XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
        if (image != nullptr && !failed) {
            picture = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    picture.setPixel(x, y,
                                     qRgb(Channel(pixel, image->red_mask),
                                          Channel(pixel, image->green_mask),
                                          Channel(pixel, image->blue_mask)));
                }
        }
        if (image != nullptr)
            XDestroyImage(image);
    }
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return failed ? QImage() : picture;
}
