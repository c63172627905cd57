/*
 * Reads a pixmap id from a root window property; 0 stands for a missing property or one of another
 * type.
 */
#include <X11/Xlib.h>

#include "tests/support/RootProperty.h"

#include <X11/Xatom.h>
#include <cstring>

unsigned long RootPixmapProperty(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) // nobody has ever set it
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Pixmap id = 0;
    // Xlib hands back 32-bit items as longs, so a single item fills a Pixmap.
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 1, False, XA_PIXMAP, &type,
                           &format, &items, &after, &data) == Success &&
        data && items == 1)
        std::memcpy(&id, data, sizeof id);
    if (data)
        XFree(data);
    return id;
}
