#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

#include <QString>

namespace tessaly {

// KDE Plasma 5 and 6: a script run by plasmashell over D-Bus (GIO's) sets the image of every
// desktop.
// Plasma ignores an image rewritten with the name it already has, so the script runs twice:
// first with another name of the same file, then with the real one.
class PlasmaWallpaper : public WallpaperBackend {
public:
    bool Set(const std::string& bmpPath) override;

    // The script that shows the image at `uri` on every desktop.
    static QString Script(const QString& uri);
    // `text` as a JavaScript string literal, quotes included, that no text can break out of.
    static QString ScriptString(const QString& text);
};

} // namespace tessaly
