#include "tests/support/CloseRequest.h"

#include <X11/Xlib.h>

namespace {

// A window that is already gone must fail the call, not end the test process through Xlib's
// default error handler.
bool failed = false;

int RecordError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

} // namespace

bool SendCloseRequest(const QString& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    failed = false;
    const auto previous = XSetErrorHandler(RecordError);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return sent != 0 && !failed;
}
