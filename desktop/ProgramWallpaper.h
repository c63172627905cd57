#pragma once
#include "desktop/WallpaperBackend.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tessaly {

// Desktops whose own program sets the wallpaper: pcmanfm-qt (LXQt), pcmanfm (LXDE) and swaymsg
// (sway). The program is started with an argument list, never through a shell, and must end
// with status 0.
class ProgramWallpaper : public WallpaperBackend {
public:
    // The argument lists of the runs, in order, for a bitmap path.
    using Runs = std::function<std::vector<QStringList>(const std::string& bmpPath)>;

    ProgramWallpaper(std::string name, QString program, Runs runs);
    static std::unique_ptr<ProgramWallpaper> Lxqt();
    static std::unique_ptr<ProgramWallpaper> Lxde();
    static std::unique_ptr<ProgramWallpaper> Sway();

    // The path as one word of sway's command language whose background command expands it
    // back to exactly the path; empty for a path sway cannot take (not absolute, or holding
    // control characters).
    static QString SwayWord(const std::string& path);

    bool Set(const std::string& bmpPath) override;

private:
    std::string name_;
    QString program_;
    Runs runs_;
};

} // namespace tessaly
