#pragma once
// Reading back what a wallpaper setter left on the root window. (Xlib's types are only declared
// here: Xlib's header must come after Qt's in the tests that include this one.)

struct _XDisplay; // Xlib's Display

// The pixmap (an XID) that the root window's property `name`, such as "_XROOTPMAP_ID", names;
// 0 when the property is not set or holds no pixmap.
unsigned long RootPixmapProperty(_XDisplay* display, const char* name);
