#pragma once
// The program's data folder and the primary screen, as the services report them.

#include <QSize>
#include <string>
#include <vector>

namespace tessaly {

// $XDG_DATA_HOME/tessaly (an XDG_DATA_HOME that is unset, empty or relative counts as
// ~/.local/share), made with its parents when missing. Throws EFCreateError "Cannot create file
// "<folder>". <reason>" when it cannot be made.
std::string DataDirectory();

// The primary screen as the X server of $DISPLAY reports it: the primary monitor's size in
// device pixels (the whole screen without monitor information), and the screen's colour depth
// in bits. The wallpaper is made for the X server whenever one is reachable, whatever Qt
// platform the program runs on. Empty and 0 when no X server answers.
struct XScreen {
    QSize size;
    int depth = 0;
    std::vector<QSize> otherMonitorSizes; // see OtherMonitorSizes in XMonitors.h
};
XScreen XServerScreen();

// The bits per pixel of a bitmap compatible with a screen of `depth`: 24 and 32 give 32, 15
// and 16 give 16, and 8, 4 and 1 stay as they are.
int BitsPerPixelOfDepth(int depth);

} // namespace tessaly
