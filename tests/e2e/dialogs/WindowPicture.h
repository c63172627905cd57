#pragma once
// What a window shows on the X server, read back pixel by pixel.

#include <QImage>
#include <QString>

// The contents of `window` on the X server at `display` (":N"), as RGB32; a null picture when
// the window is gone or not mapped. Parts covered by another window show that window.
QImage GrabWindow(const QString& display, unsigned long window);
