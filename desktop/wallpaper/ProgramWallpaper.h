#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace tessaly {

// Desktops whose own program sets the wallpaper: pcmanfm-qt (LXQt), pcmanfm (LXDE) and swaymsg
// (sway). The program is started with an argument list, never through a shell, and must end
// with status 0. It is not started where it cannot reach its desktop: pcmanfm-qt and pcmanfm
// use the session bus, and without a known one the D-Bus libraries would launch a bus that
// outlives the change; swaymsg needs sway's socket. SIGXFSZ, which this program ignores, is
// back at its default action in the started program.
class ProgramWallpaper : public WallpaperBackend {
public:
    // The argument lists of the runs, in order, for a bitmap path.
    using Runs = std::function<std::vector<QStringList>(const std::string& bmpPath)>;
    // Why the program cannot reach its desktop now; empty when it can.
    using Unreachable = std::function<std::string()>;

    ProgramWallpaper(std::string name, QString program, Runs runs, Unreachable unreachable);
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
    Unreachable unreachable_;
};

} // namespace tessaly
