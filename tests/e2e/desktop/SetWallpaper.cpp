// Sets the wallpaper through one backend and ends, as the program does at login:
//   set_wallpaper <backend> <bitmap>
// Ends with status 0 when the desktop took the bitmap, 1 when it refused (the reason on
// standard error), 2 on other arguments.

#include "desktop/wallpaper/WallpaperBackend.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    return tessaly::NewWallpaperBackend(argv[1])->Set(argv[2]) ? 0 : 1;
}
