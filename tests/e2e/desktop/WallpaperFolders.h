#pragma once
// Names for the folder of the wallpaper bitmap, which a desktop's setting must be handed exactly:
// a plain one; blanks, both quotes and a backslash; letters beyond ASCII; and last `syntax`, a
// name in the language that the backend hands the path on in (a script, a command line), which
// would break out of it if the path were not quoted.

#include <vector>

inline std::vector<const char*> WallpaperFolders(const char* syntax) {
    return {"plain", "my 'wall' \"papers\" back\\slash", "Ünïcødé Фото 写真", syntax};
}
