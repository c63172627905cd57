#pragma once
// The program's data folder and the primary screen, as the services report them.

#include <QSize>
#include <string>

// $XDG_DATA_HOME/tessaly (an XDG_DATA_HOME that is unset, empty or relative counts as
// ~/.local/share), made with its parents when missing. Throws EFCreateError "Cannot create file
// "<folder>". <reason>" when it cannot be made.
std::string DataDirectory();

// The primary screen's size in device pixels: from the X server when one is reachable (the
// wallpaper is made for it, whatever Qt platform the program runs on), else from Qt's primary
// screen; empty when neither knows.
QSize PrimaryScreenSize();

// The primary screen's colour depth in bits, found the same way; 24 when nothing knows.
int PrimaryScreenDepth();

// The bits per pixel of a bitmap compatible with a screen of `depth`: 24 and 32 give 32, 15
// and 16 give 16, and 8, 4 and 1 stay as they are.
int BitsPerPixelOfDepth(int depth);
