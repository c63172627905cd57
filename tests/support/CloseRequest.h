#pragma once
// The close box of a window, as a window manager passes it on: a WM_DELETE_WINDOW client
// message. Without a window manager this is the only way to ask a window to close the way a
// user does; destroying the window (xdotool windowclose) runs none of the program's close
// handling.

#include <QString>

// Sends the close request to `window` on the X server at `display` (":N"); false when the
// server cannot be reached or the message cannot be sent.
bool SendCloseRequest(const QString& display, unsigned long window);
