#pragma once
// What only the widget toolkit knows of the desktop: the screen of a session without an X
// server whose compositor did not answer, and the default browser. Part of the windows' half
// of the program (libtessaly-gui.so); the desktop reaches it through these functions, which
// that half offers (gui/GuiModule.cpp).

#include <QSize>

#include <string>

// The primary screen as Qt's platform reports it (see tessaly::QtScreenSize).
extern "C" void tessaly_toolkit_screen(int* width, int* height, int* depth) __attribute__((weak));
// Opens `url` in the desktop's default browser.
extern "C" void tessaly_open_url(const char* url) __attribute__((weak));

namespace tessaly {

// The primary screen as Qt's platform reports it, for a session without an X server: needs the
// toolkit's application object. Empty when there is none or it knows no screen; 24 bits then.
QSize QtScreenSize();
int QtScreenDepth();

// An address without a scheme, as "www.example.org", is taken for a web address.
void OpenUrlInBrowser(const std::string& url);

} // namespace tessaly
